#include "autolength/body_record.h"

#include <cmath>

RecordDetail bodyRecordDetail(const BodyLength& body, QPoint press) {
    RecordDetail detail;
    detail.method = RecordDetail::Method::Auto;
    detail.press = QPointF(press);
    if (body.midline) {
        detail.path = body.midline->points;
        detail.length = body.midline->length;
    }
    if (!body.outline.empty()) {
        detail.outline = body.outline;
        detail.area = body.area;
        detail.feret = body.feret;
        // The box to the pixels' outer edges holds whole pixels: from the first one's to the
        // last one's.
        const QRectF& b = body.bounds;
        detail.bounds = QRect(static_cast<int>(std::lround(b.left() + 0.5)),
                              static_cast<int>(std::lround(b.top() + 0.5)),
                              static_cast<int>(std::lround(b.width())),
                              static_cast<int>(std::lround(b.height())));
        detail.centroid = body.centroid;
    }
    return detail;
}
