#pragma once
// The luma of a whole picture reduced by a whole factor, each pixel the mean of its block: a tick
// narrower than a block still darkens the block it lies in, where sampling every n-th pixel
// would step over it.

#include <QImage>
#include <QSize>

#include <opencv2/core.hpp>

class LoadedPixels;

// The picture reduced to at most this many pixels is where a ruler is looked for.
inline constexpr long long kReducedPixels = 4'200'000;

// The smallest whole factor that brings `size` within kReducedPixels (1 for a picture that is
// within it already).
int reductionFactor(QSize size);

// The luma (OpenCV's 0.299 R + 0.587 G + 0.114 B) of `picture` reduced by `factor`: pixel (i, j)
// the mean over the full-size block from (factor i, factor j), floor(width / factor) x
// floor(height / factor) of them. RGB888, RGB32 (ARGB32) and Grayscale8 are read in place,
// other formats through a converted copy. Where `asLoaded` keeps the colour as loaded of pixels
// that marks were drawn on since, their blocks are the means of those colours.
cv::Mat reducedGrey(const QImage& picture, int factor, const LoadedPixels* asLoaded = nullptr);
