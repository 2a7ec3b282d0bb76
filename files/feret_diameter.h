#pragma once
// The Feret diameter of an outline: the largest distance between two of its points, the widest
// a caliper opens on the object, whatever its direction.

#include <QPointF>
#include <vector>

// The largest distance between two of `points` (0 for fewer than two). Only the points of their
// convex hull can be farthest apart, so the pairs compared are the hull's: an outline of
// thousands of points costs a sort and a few hundred comparisons.
double feretDiameter(std::vector<QPointF> points);
