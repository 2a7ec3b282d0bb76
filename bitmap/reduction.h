#pragma once
// The reduced copy of a picture: the size that fits the 1000 x 650 frame, the nearest-neighbour
// stretch that makes it, and which pixels of the two show the same point.

#include <QImage>
#include <QPoint>
#include <QSize>

// Size of the reduced copy of a width x height picture: one factor for both sides, taken in
// extended precision and stored as a double, so the side that sets it can come out one pixel
// short of its limit (3000 x 2000 gives 974 x 649). Pictures that fit come back unchanged.
QSize reducedSize(int width, int height);

// The factor by which that copy is reduced, as a double: full-size pixels per reduced pixel; 1 for
// a picture that fits.
double reductionFactor(int width, int height);

// `source` stretched into a new QImage::Format_RGB32 image of `size`, each pixel taken from one
// source pixel (whole rows and columns left out, no averaging or smoothing): output x takes source
// column x * sourceWidth / width, and likewise for rows. Any source format is accepted; RGB888 and
// RGB32 are read directly. Equal sizes give an unscaled RGB32 copy; a null source or an empty size
// gives a null image.
QImage stretchNearest(const QImage& source, QSize size);

// The pixel of a picture of size `full` that pixel `reduced` of its copy of size `reducedSize`
// was taken from by stretchNearest. Points beyond the copy map on alike.
QPoint fullSizePixel(QPoint reduced, QSize full, QSize reducedSize);
// The pixel of the copy of size `reducedSize` that stands for pixel `pixel` of the picture of size
// `full`: the one taken from it, or where rows or columns were left out, the one taken from the
// nearest of them before it. Points beyond the picture map on alike.
QPoint reducedPixel(QPoint pixel, QSize full, QSize reducedSize);
