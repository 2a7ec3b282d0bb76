#pragma once
// The midline of a body from one end to the other: the region cut from objects it touches at
// narrow necks, its appendages found on its skeleton, the longest path through the skeleton of
// what is left, its two ends carried on along their direction to the outline.

#include <QPointF>
#include <vector>

#include <opencv2/core.hpp>

#include "autolength/object_region.h"

struct MidlineResult {
    // A polyline in full-size pixel coordinates (pixel (x, y) has its centre at (x, y)): at least
    // two points, the first and the last on the outline; none when the body's branches cross.
    std::vector<QPointF> points;
    bool crossing = false;
    enum : unsigned { kAppendages = 1u << 0, kSplit = 1u << 1, kTailCounted = 1u << 2 };
    unsigned notes = 0;
    // When the region was cut from objects it touches: the object measured, in the working
    // copy's pixels (non-zero on it), full-size pixel base + scale * (x, y). Empty otherwise.
    cv::Mat piece;
    double scale = 1;
    cv::Point2d base;
};

// The midline of `region`'s body, as its header says. Appendages are what leaves the body no
// more than a third of the body's half width where it leaves it and stays so to its free end;
// with `countTailAppendages`, one that carries the body on at an end (within 30 degrees of its
// direction) counts, to its tip.
MidlineResult bodyMidline(const ObjectRegion& region, bool countTailAppendages);
