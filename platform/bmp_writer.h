#pragma once
// Windows BMP files written by hand: Qt's own writer cannot keep 32 bits per pixel, and the picture
// is written in the depth it has in memory.

#include <QByteArray>
#include <QString>
#include <functional>

// How the rows of a BmpSource are laid out in memory.
enum class BmpPixels {
    Rgb24,  // R,G,B bytes per pixel (the layout of QImage::Format_RGB888)
    Xrgb32  // 32-bit 0xffRRGGBB words in native byte order (the layout of QImage::Format_RGB32)
};

struct BmpSource {
    int width;
    int height;
    BmpPixels pixels;
    // Row y counted from the top; asked for bottom-up, each once, valid until the next call.
    std::function<const unsigned char*(int y)> row;
};

// The whole file in memory (tests, small pictures). Throws Error if it would exceed 4 GiB - 1.
QByteArray encodeBmp(const BmpSource& image);

// Writes the file at `path`, whatever its extension: BITMAPFILEHEADER + BITMAPINFOHEADER, BI_RGB,
// 24 bpp for Rgb24 (B,G,R, rows padded to 4 bytes), 32 bpp for Xrgb32 (B,G,R and a reserved byte
// written as 0xff), bottom-up rows, 96 dpi. Rows are streamed, never the whole file held. An
// existing file is replaced atomically (written beside it, then renamed), so a failed write leaves
// it untouched. On any failure, a file over 4 GiB - 1 included, throws fileCreateError(path,
// reason) from error.h.
void writeBmpFile(const QString& path, const BmpSource& image);
