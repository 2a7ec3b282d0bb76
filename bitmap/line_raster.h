#pragma once
// Lines on a picture the way the program's marks are drawn: one pixel wide, the first point
// coloured and the last not, whatever the direction. (QPainter leaves out the end with the larger
// coordinate, so lines drawn leftwards or upwards would lose their first point instead.)

#include <QImage>
#include <QPoint>
#include <QRect>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace line_raster_detail {

// Steps t with start + step * t inside [0, limit), intersected with [0, n).
inline void clipSteps(std::int64_t start, int step, std::int64_t limit, std::int64_t n,
                      std::int64_t& first, std::int64_t& last) {
    if (step > 0) {
        first = std::max<std::int64_t>(0, -start);
        last = std::min<std::int64_t>(n, limit - start);
    } else {
        first = std::max<std::int64_t>(0, start - limit + 1);
        last = std::min<std::int64_t>(n, start + 1);
    }
}

}  // namespace line_raster_detail

// Calls plot(x, y) for each pixel of the line from `from` to `to` that lies on a picture of
// `size`, in order from the first point; returns the rectangle of those pixels (empty if none).
// Work is bounded by the picture, not the line's length.
template <typename Plot>
QRect traceLine(QSize size, QPoint from, QPoint to, Plot&& plot) {
    const std::int64_t x0 = from.x(), y0 = from.y();
    const std::int64_t dx = std::int64_t(to.x()) - x0, dy = std::int64_t(to.y()) - y0;
    const std::int64_t adx = std::llabs(dx), ady = std::llabs(dy);
    const std::int64_t n = std::max(adx, ady);  // pixels coloured: steps 0 .. n-1
    if (n == 0 || size.isEmpty())
        return {};
    const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    const bool xMajor = adx >= ady;

    std::int64_t first, last;
    if (xMajor) {
        line_raster_detail::clipSteps(x0, sx, size.width(), n, first, last);
    } else {
        line_raster_detail::clipSteps(y0, sy, size.height(), n, first, last);
    }

    int minX = size.width(), minY = size.height(), maxX = -1, maxY = -1;
    for (std::int64_t t = first; t < last; ++t) {
        // The minor coordinate rounded to the nearest pixel of the ideal line.
        const std::int64_t minor = (2 * t * (xMajor ? ady : adx) + n) / (2 * n);
        const std::int64_t x = x0 + sx * (xMajor ? t : minor);
        const std::int64_t y = y0 + sy * (xMajor ? minor : t);
        if (x < 0 || y < 0 || x >= size.width() || y >= size.height())
            continue;
        const int px = static_cast<int>(x), py = static_cast<int>(y);
        plot(px, py);
        minX = std::min(minX, px);
        maxX = std::max(maxX, px);
        minY = std::min(minY, py);
        maxY = std::max(maxY, py);
    }
    if (maxX < 0)
        return {};
    return QRect(QPoint(minX, minY), QPoint(maxX, maxY));
}

// Gives the pixel (x, y), which must lie on `image`, the colour `colour` (0xRRGGBB; alpha opaque).
void setPixelColour(QImage& image, int x, int y, QRgb colour);

// Colours the pixels of the line from `from` to `to` that lie on `image`; returns the rectangle
// of the pixels coloured (empty if none).
QRect rasterLine(QImage& image, QPoint from, QPoint to, QRgb colour);
