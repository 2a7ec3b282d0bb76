/*
 * Colours a one-pixel line directly in a QImage's memory. rasterLine steps along the longer axis,
 * lets clipSteps cut the steps to those on the picture, and rounds the other coordinate for each
 * step. putPixel writes the colour, while rasterLine gathers the box it returns.
 */
#include "line_raster.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

// The caller keeps x and y inside the image: the scanLine writes check nothing.
void putPixel(QImage& image, int x, int y, QRgb colour) {
    switch (image.format()) {
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
        case QImage::Format_ARGB32_Premultiplied:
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

// Steps t with start + step * t inside [0, limit), intersected with [0, n).
void clipSteps(std::int64_t start, int step, std::int64_t limit, std::int64_t n,
               std::int64_t& first, std::int64_t& last) {
    // With start -5, step 1, limit 100 and n 20 the steps are 5 to 19; with start 105 and step -1
    // they begin at 6, which is pixel 99.
    if (step > 0) {
        first = std::max<std::int64_t>(0, -start);
        last = std::min<std::int64_t>(n, limit - start);
    } else {
        first = std::max<std::int64_t>(0, start - limit + 1);
        last = std::min<std::int64_t>(n, start + 1);
    }
}

}  // namespace

QRect rasterLine(QImage& image, QPoint from, QPoint to, QRgb colour) {
    const std::int64_t x0 = from.x(), y0 = from.y();
    const std::int64_t dx = std::int64_t(to.x()) - x0, dy = std::int64_t(to.y()) - y0;
    const std::int64_t adx = std::llabs(dx), ady = std::llabs(dy);
    const std::int64_t n = std::max(adx, ady);  // pixels coloured: steps 0 .. n-1
    // A line of no length colours nothing, and n is a divisor below.
    if (n == 0 || image.isNull())
        return {};
    const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    const bool xMajor = adx >= ady;

    std::int64_t first, last;
    if (xMajor) {
        clipSteps(x0, sx, image.width(), n, first, last);
    } else {
        clipSteps(y0, sy, image.height(), n, first, last);
    }

    int minX = image.width(), minY = image.height(), maxX = -1, maxY = -1;
    for (std::int64_t t = first; t < last; ++t) {
        // The minor coordinate rounded to the nearest pixel of the ideal line.
        const std::int64_t minor = (2 * t * (xMajor ? ady : adx) + n) / (2 * n);
        // From (0,0) to (4,2), n is 4 and the pixels are (0,0), (1,1), (2,1) and (3,2).
        const std::int64_t x = x0 + sx * (xMajor ? t : minor);
        const std::int64_t y = y0 + sy * (xMajor ? minor : t);
        // clipSteps bounded the major axis alone; the minor one can still leave the picture.
        if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
            continue;
        const int px = static_cast<int>(x), py = static_cast<int>(y);
        putPixel(image, px, py, colour);
        minX = std::min(minX, px);
        maxX = std::max(maxX, px);
        minY = std::min(minY, py);
        maxY = std::max(maxY, py);
    }
    if (maxX < 0)
        return {};
    return QRect(QPoint(minX, minY), QPoint(maxX, maxY));
}
