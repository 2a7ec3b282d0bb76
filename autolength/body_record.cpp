#include "autolength/body_record.h"

RecordDetail bodyRecordDetail(const BodyLength& body, QPoint press) {
    RecordDetail detail;
    detail.method = RecordDetail::Method::Auto;
    detail.press = QPointF(press);
    if (body.midline) {
        detail.path = body.midline->points;
        detail.length = body.midline->length;
    }
    return detail;
}
