#pragma once
// The grey levels of a part of a picture, read in place, and the level of the sheet the picture
// mostly shows.

#include <QImage>
#include <QRect>

#include <opencv2/core.hpp>

// The luma (0.299 R + 0.587 G + 0.114 B) of `rect` of `picture`, smoothed over 3 x 3 pixels
// against the grain of paper and sensor; `rect` lies on the picture. RGB888, RGB32 (and ARGB32)
// and Grayscale8 are read straight from the picture's rows; other formats through a converted
// copy of `rect` alone.
cv::Mat smoothedGrey(const QImage& picture, const QRect& rect);

// The luma of every `step`-th pixel of `rect` of `picture` across and down, from its top left
// pixel on, unsmoothed: ceil(width / step) x ceil(height / step) samples, read in place.
cv::Mat sampledGrey(const QImage& picture, const QRect& rect, int step);

// The commonest grey level of `picture` over a sparse grid of samples: the sheet's level when it
// shows a sheet with things on it. -1 for a null picture.
int sheetLevel(const QImage& picture);
