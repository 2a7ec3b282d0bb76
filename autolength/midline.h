#pragma once
// The midline of a body from one end to the other: the longest path through its skeleton once
// the thin appendages are gone, its two ends carried on along their direction to the outline.

#include <QPointF>
#include <vector>

#include "autolength/object_region.h"

// The midline of `region`'s body as a polyline in full-size pixel coordinates (pixel (x, y) has
// its centre at (x, y)): at least two points, the first and the last on the outline. Appendages
// are the parts narrower than a third of the body's widest part.
std::vector<QPointF> bodyMidline(const ObjectRegion& region);
