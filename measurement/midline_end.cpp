#include "measurement/midline_end.h"

#include <QLineF>
#include <algorithm>
#include <limits>

namespace {

// Within this distance of the dragged end, the nearest point is the end itself.
constexpr double kAtTheEnd = 1e-6;

}  // namespace

double polylineLength(const std::vector<QPointF>& points) {
    double length = 0;
    for (std::size_t i = 1; i < points.size(); ++i)
        length += QLineF(points[i - 1], points[i]).length();
    return length;
}

std::vector<QPointF> movedMidlineEnd(const std::vector<QPointF>& midline, bool first, QPointF to) {
    if (midline.size() < 2)
        return midline;
    // Worked on with the dragged end last.
    std::vector<QPointF> line = midline;
    if (first)
        std::reverse(line.begin(), line.end());
    std::size_t segment = 0;
    double t = 0;
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        const QPointF a = line[i], ab = line[i + 1] - a;
        const double l2 = QPointF::dotProduct(ab, ab);
        const double u = l2 > 0 ? std::clamp(QPointF::dotProduct(to - a, ab) / l2, 0.0, 1.0) : 0.0;
        const double d = QLineF(a + u * ab, to).length();
        // Ties go to the later segment: the dragged end rather than a point before it.
        if (d <= best) {
            best = d;
            segment = i;
            t = u;
        }
    }
    const QPointF a = line[segment], nearest = a + t * (line[segment + 1] - a);
    const bool atTheEnd = QLineF(nearest, line.back()).length() <= kAtTheEnd;
    std::vector<QPointF> moved;
    if (atTheEnd) {
        moved = line;
        if (QLineF(line.back(), to).length() > kAtTheEnd)
            moved.push_back(to);
    } else {
        moved.assign(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(segment) + 1);
        if (QLineF(moved.back(), nearest).length() > kAtTheEnd)
            moved.push_back(nearest);
    }
    if (moved.size() < 2 || polylineLength(moved) < 1)
        return midline;
    if (first)
        std::reverse(moved.begin(), moved.end());
    return moved;
}
