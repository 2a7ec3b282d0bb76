#pragma once
// The object under a press: the connected region that stands out from its local background,
// darker or lighter, found in a window of the picture that grows until the region lies inside it.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <optional>

#include <opencv2/core.hpp>

#include "autolength/picture_window.h"

struct ObjectRegion {
    QRect window;        // the part of the picture read, in full-size pixels
    cv::Mat grey;        // its smoothed grey levels (CV_8U), window.topLeft() at (0, 0)
    bool dark = true;    // darker than its background
    int background = 0;  // the grey level around it
    double outline = 0;  // the grey level of its outline, half-way to the object's own
    cv::Mat body;        // CV_8U: 255 on the object, holes filled; 0 around it, at least a pixel
    QPoint bodyOrigin;   // the full-size pixel at body (0, 0)
    QRect bounds;        // the object's bounding box in full-size pixels
    QPoint seed;         // the object's pixel nearest the press (full-size)
};

enum class RegionFailure { NoObject, TooLarge, Faint };

struct RegionSearch {
    std::optional<ObjectRegion> region;
    RegionFailure failure = RegionFailure::NoObject;  // when there is no region
    QRect window;  // all read at full resolution (full-size pixels): windows grown in turn
};

// The object under `press` or, when the press is on background, the nearest one with a pixel
// within `reach` pixels of it. None when nothing stands out there (NoObject); when the object
// runs off two opposite edges of the picture or the picture shows no background at all
// (TooLarge); or, at a `sensitivity` below 1, when a fainter outline surrounds what was found
// (Faint). `sensitivity` as BodyOptions::sensitivity. `backgrounds`: the picture's
// backgroundLevels when known already (none: found here).
RegionSearch findObjectRegion(const PicturePixels& picture, QPoint press, int reach,
                              double sensitivity, const BackgroundLevels* backgrounds = nullptr);
