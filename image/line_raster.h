#pragma once
// Lines on a picture the way the program's marks are drawn: one pixel wide, the first point
// coloured and the last not, whatever the direction. (QPainter leaves out the end with the larger
// coordinate, so lines drawn leftwards or upwards would lose their first point instead.)

#include <QImage>
#include <QPoint>
#include <QRect>

// Colours the pixels of the line from `from` to `to` that lie on `image`; returns the rectangle
// of the pixels coloured (empty if none). Work is bounded by the picture, not the line's length.
QRect rasterLine(QImage& image, QPoint from, QPoint to, QRgb colour);
