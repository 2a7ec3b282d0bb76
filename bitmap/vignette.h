#pragma once
// The picture of one object that EcoTaxa shows and classifies: its bounding box and a margin cut
// from the full-size picture as it was loaded (no marks), and, where a calibration is in force, a
// band below it with a bar of 1 mm in its left corner.

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <optional>

// The margin around the bounding box, in full-size pixels: a tenth of its longer side, at least
// kMinVignetteMargin.
inline constexpr int kMinVignetteMargin = 8;
int vignetteMargin(QRect bbox);

// The part of `picture` a vignette shows: `bbox` grown by its margin on every side, cut back to
// the picture where it reaches past an edge (the vignette shows only what was scanned). Empty
// where the box lies outside the picture.
QRect vignetteSource(QRect bbox, QSize picture);

// The scale bar of a vignette at `pxPerMm`: the bar is round(pxPerMm) pixels long (at least 1)
// and kBarThickness thick, black on a white band of kBarThickness + 2 x kBarPadding pixels below
// the cut, kBarPadding from the band's left and top; the vignette is widened (white) where the
// bar and its padding are wider than the cut.
inline constexpr int kBarThickness = 3;
inline constexpr int kBarPadding = 4;
int scaleBarLength(double pxPerMm);

class LoadedPixels;

// The vignette of the object in `bbox` of `picture` (RGB888, any 24- or 32-bit format works),
// with the scale bar where `pxPerMm` is given (and positive). A null image where the box lies
// outside the picture. Where `asLoaded` keeps the colours as loaded of pixels that marks were
// drawn on since (Full Size), the vignette shows those: the scan, never a mark.
QImage makeVignette(const QImage& picture, QRect bbox, std::optional<double> pxPerMm,
                    const LoadedPixels* asLoaded = nullptr);

// `image` as PNG bytes; empty for a null image.
QByteArray pngBytes(const QImage& image);
