#pragma once
// Where a midline goes when the user drags one of its ends: along the midline, the end slides
// back to the point nearest the mouse; beyond the end, the midline carries on straight to it.

#include <QPointF>
#include <vector>

// `midline` (two points at least) with its first end (`first`) or its last dragged to `to`: cut at
// the point of the midline nearest `to` where that is not the dragged end itself, or with a
// straight piece from that end to `to` added where it is. A midline that would be shorter than a
// pixel is returned as it was.
std::vector<QPointF> movedMidlineEnd(const std::vector<QPointF>& midline, bool first, QPointF to);

// The length of a polyline.
double polylineLength(const std::vector<QPointF>& points);
