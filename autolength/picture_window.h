#pragma once
// The grey levels of a part of a picture, read in place, with the picture's colours as loaded
// where marks were drawn into it since; and the grey levels the picture's background may have.

#include <QImage>
#include <QRect>
#include <array>

#include <opencv2/core.hpp>

#include "autolength/opencv_threads.h"

class LoadedPixels;

// A picture and, where marks were drawn into it, its colours as loaded (none: as it is).
struct PicturePixels {
    const QImage& image;
    const LoadedPixels* asLoaded = nullptr;
};

// The luma (0.299 R + 0.587 G + 0.114 B) of `rect` of the picture, smoothed over 3 x 3 pixels
// against the grain of paper and sensor; `rect` lies on the picture. RGB888, RGB32 (and ARGB32)
// and Grayscale8 are read straight from the picture's rows; other formats through a converted
// copy of `rect` alone.
cv::Mat smoothedGrey(const PicturePixels& picture, const QRect& rect);

// The luma of every `step`-th pixel of `rect` across and down, from its top left pixel on,
// unsmoothed: ceil(width / step) x ceil(height / step) samples, read in place.
cv::Mat sampledGrey(const PicturePixels& picture, const QRect& rect, int step);

// The luma of one pixel, as loaded.
int lumaAt(const PicturePixels& picture, int x, int y);

// The grey levels of the picture's background: those it shows along two opposite edges (the
// sheet, a dark panel across it, a dish's dark corners), within a few levels, and the commonest
// level of its area when that covers most of it (a sheet inside a dark frame). None for a null
// picture.
struct BackgroundLevels {
    std::array<bool, 256> level{};
    // Whether `grey` lies within `band` levels of one of them.
    bool near(int grey, int band) const;
};
BackgroundLevels backgroundLevels(const PicturePixels& picture);
