/*
 * Cuts one object with its margin out of a picture, puts back the loaded colours where marks were
 * drawn, and sets a scale bar below. makeVignette asks vignetteSource for the rectangle and
 * scaleBarLength for the bar; pngBytes encodes an image as a separate last step. The pixel writes
 * count three bytes per pixel, so both images are made as RGB888.
 */
#include "bitmap/vignette.h"

#include <QBuffer>
#include <QImageWriter>
#include <algorithm>
#include <cmath>

#include "bitmap/loaded_pixels.h"

int vignetteMargin(QRect bbox) {
    // Adding 9 before the integer division rounds the tenth up: a longer side of 101 gives 11, one
    // of 80 or less the minimum of 8.
    return std::max(kMinVignetteMargin, (std::max(bbox.width(), bbox.height()) + 9) / 10);
}

QRect vignetteSource(QRect bbox, QSize picture) {
    const int margin = vignetteMargin(bbox);
    return bbox.adjusted(-margin, -margin, margin, margin)
        .intersected(QRect(QPoint(0, 0), picture));
}

int scaleBarLength(double pxPerMm) {
    return std::max(1, int(std::lround(pxPerMm)));
}

QImage makeVignette(const QImage& picture, QRect bbox, std::optional<double> pxPerMm,
                    const LoadedPixels* asLoaded) {
    const QRect source = vignetteSource(bbox, picture.size());
    if (source.isEmpty())
        return {};
    // A copy of the rectangle only: the picture's pixels stay shared with whoever holds it.
    QImage cut = picture.copy(source).convertToFormat(QImage::Format_RGB888);
    if (asLoaded) {
        asLoaded->forEachIn(source, [&](int x, int y, QRgb loaded) {
            // x and y count from the picture's corner, the cut from that of `source`.
            uchar* p = cut.scanLine(y - source.top()) + 3 * (x - source.left());
            p[0] = static_cast<uchar>(qRed(loaded));
            p[1] = static_cast<uchar>(qGreen(loaded));
            p[2] = static_cast<uchar>(qBlue(loaded));
        });
    }
    // Negated so that a NaN scale also ends here without a bar.
    if (!pxPerMm || !(*pxPerMm > 0))
        return cut;
    const int bar = scaleBarLength(*pxPerMm);
    const int band = kBarThickness + 2 * kBarPadding;
    QImage vignette(std::max(cut.width(), bar + 2 * kBarPadding), cut.height() + band,
                    QImage::Format_RGB888);
    vignette.fill(Qt::white);
    // Row by row, since QImage pads its lines and the vignette may be wider than the cut.
    for (int y = 0; y < cut.height(); ++y)
        std::copy_n(cut.constScanLine(y), cut.width() * 3, vignette.scanLine(y));
    for (int y = 0; y < kBarThickness; ++y) {
        uchar* row = vignette.scanLine(cut.height() + kBarPadding + y);
        std::fill_n(row + kBarPadding * 3, bar * 3, uchar(0));
    }
    return vignette;
}

QByteArray pngBytes(const QImage& image) {
    if (image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // A failed write may leave part of a PNG in `bytes`, so an empty array is returned instead.
    if (!writer.write(image))
        return {};
    return bytes;
}
