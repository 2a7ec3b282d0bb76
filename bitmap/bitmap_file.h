#pragma once
// A bitmap saved as a Windows BMP file in the colour depth it has in memory.

#include <QImage>
#include <QString>

// Writes `image` at `path` through writeBmpFile: Format_RGB888 as 24 bpp; Format_RGB32, ARGB32 and
// ARGB32_Premultiplied as 32 bpp, alpha ignored; any other format converted to RGB32 first.
// Throws what writeBmpFile throws.
void saveBitmapFile(const QString& path, const QImage& image);
