/*
 * Finds the largest distance between two points by reducing them to their convex hull and
 * measuring each pair of its corners.
 */
#include "files/feret_diameter.h"

#include <algorithm>
#include <cmath>

namespace {

// Twice the signed area of the triangle o, a, b: 0 when they lie on one line, otherwise its sign
// tells which way the path turns at a.
double cross(const QPointF& o, const QPointF& a, const QPointF& b) {
    return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
}

// Andrew's monotone chain: the hull's corners, collinear points left out.
std::vector<QPointF> convexHull(std::vector<QPointF> points) {
    std::sort(points.begin(), points.end(), [](const QPointF& a, const QPointF& b) {
        return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
    });
    // std::unique drops only neighbours, so it relies on the sort, as does the chain below.
    points.erase(std::unique(points.begin(), points.end()), points.end());
    if (points.size() < 3)
        return points;
    std::vector<QPointF> hull(2 * points.size());
    std::size_t k = 0;
    for (const QPointF& p : points) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0)
            --k;
        hull[k++] = p;
    }
    // The way back starts at the last point but one; `lower` keeps it from popping corners of the
    // first chain.
    for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    // The way back ends on the first point again, so that repeat is cut off.
    hull.resize(k - 1);
    return hull;
}

}  // namespace

double feretDiameter(std::vector<QPointF> points) {
    const std::vector<QPointF> hull = convexHull(std::move(points));
    double widest = 0;
    for (std::size_t i = 0; i < hull.size(); ++i) {
        for (std::size_t j = i + 1; j < hull.size(); ++j) {
            widest =
                std::max(widest, std::hypot(hull[i].x() - hull[j].x(), hull[i].y() - hull[j].y()));
        }
    }
    return widest;
}
