/*
 * Writes colours straight into a picture's pixels: rasterLine() lets traceLine() walk the line and
 * hands each pixel to setPixelColour(), which relies on that walk to stay on the picture.
 */
#include "bitmap/line_raster.h"

void setPixelColour(QImage& image, int x, int y, QRgb colour) {
    switch (image.format()) {
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
        case QImage::Format_ARGB32_Premultiplied:
            // OR-ing in the top byte turns 0x00102030 into 0xff102030, opaque in all three
            // formats.
            reinterpret_cast<QRgb*>(image.scanLine(y))[x] = 0xff000000u | colour;
            break;
        case QImage::Format_RGB888: {
            uchar* p = image.scanLine(y) + 3 * x;
            p[0] = static_cast<uchar>(qRed(colour));
            p[1] = static_cast<uchar>(qGreen(colour));
            p[2] = static_cast<uchar>(qBlue(colour));
            break;
        }
        default:
            image.setPixel(x, y, colour);
    }
}

QRect rasterLine(QImage& image, QPoint from, QPoint to, QRgb colour) {
    if (image.isNull())
        return {};
    return traceLine(image.size(), from, to,
                     [&](int x, int y) { setPixelColour(image, x, y, colour); });
}
