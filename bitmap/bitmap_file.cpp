/*
 * Hands an in-memory picture to writeBmpFile as a size, a pixel layout and a callback that returns
 * the bytes of row y, so the directly accepted formats need no pixel copy here. Other formats are
 * first converted to RGB32 and then take the same path.
 */
#include "bitmap/bitmap_file.h"

#include "platform/bmp_writer.h"
#include "platform/error.h"

void saveBitmapFile(const QString& path, const QImage& image) {
    if (image.isNull()) {
        // Nothing loaded yet still makes a valid, empty bitmap.
        writeBmpFile(
            path, {0, 0, BmpPixels::Xrgb32, [](int) -> const unsigned char* { return nullptr; }});
        return;
    }
    switch (image.format()) {
        case QImage::Format_RGB888:
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
        case QImage::Format_ARGB32_Premultiplied:
            break;
        default: {
            const QImage converted = image.convertToFormat(QImage::Format_RGB32);
            if (converted.isNull()) {
                throw fileCreateError(path, QStringLiteral("Not enough memory for the picture."));
            }
            // The recursion is one level deep, since RGB32 is among the formats accepted above.
            saveBitmapFile(path, converted);
            return;
        }
    }
    const BmpPixels pixels =
        image.format() == QImage::Format_RGB888 ? BmpPixels::Rgb24 : BmpPixels::Xrgb32;
    writeBmpFile(path, {image.width(), image.height(), pixels,
                        [&image](int y) { return image.constScanLine(y); }});
}
