#include "autolength/body_record.h"

#include <QRect>
#include <cmath>

namespace {

// The centre of what the closed polygon `points` encloses (its first point when it encloses
// nothing).
QPointF polygonCentre(const std::vector<QPointF>& points) {
    double twiceArea = 0, x = 0, y = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const QPointF& a = points[i];
        const QPointF& b = points[(i + 1) % points.size()];
        const double cross = a.x() * b.y() - b.x() * a.y();
        twiceArea += cross;
        x += (a.x() + b.x()) * cross;
        y += (a.y() + b.y()) * cross;
    }
    if (std::abs(twiceArea) < 1e-9)
        return points.front();
    return {x / (3 * twiceArea), y / (3 * twiceArea)};
}

}  // namespace

RecordDetail bodyRecordDetail(const BodyLength& body, QPoint press) {
    RecordDetail detail;
    detail.method = RecordDetail::Method::Auto;
    detail.press = QPointF(press);
    if (body.midline) {
        detail.path = body.midline->points;
        detail.length = body.midline->length;
    }
    if (body.outline.size() >= 3) {
        // What a later press on the same object is told by, and what the export shows of it.
        detail.outline = body.outline;
        detail.area = body.area;
        detail.feret = body.feret;
        const QRectF& b = body.bounds;
        // From the pixels' outer edges to the pixels.
        detail.bounds = QRect(qRound(b.left() + 0.5), qRound(b.top() + 0.5), qRound(b.width()),
                              qRound(b.height()));
        detail.centroid = polygonCentre(body.outline);
    }
    return detail;
}
