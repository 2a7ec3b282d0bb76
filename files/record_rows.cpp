/*
 * Turns the measurement's records and counted clicks into ObjectRows. objectRows sends each
 * completed record through recordRow, which hands it to detailRow if it carries a detail and
 * otherwise copies its bare ends and length. The counted clicks follow, and a last pass gives all
 * rows the same picture and date.
 */
#include "files/record_rows.h"

#include <algorithm>

namespace {

ObjectMethod methodOf(RecordDetail::Method method) {
    switch (method) {
        case RecordDetail::Method::Click:
            return ObjectMethod::Click;
        case RecordDetail::Method::Series:
            return ObjectMethod::Series;
        case RecordDetail::Method::Auto:
            return ObjectMethod::Auto;
        case RecordDetail::Method::MeasureAll:
            return ObjectMethod::MeasureAll;
        case RecordDetail::Method::SegmentedLine:
            return ObjectMethod::SegmentedLine;
    }
    return ObjectMethod::Series;
}

ObjectRow recordRow(const tanimal& r, int number) {
    if (!r.detail) {
        // A record nothing has described: its ends and whole pixels as the table has them.
        ObjectRow row;
        row.replicate = r.rep;
        row.number = number;
        row.start = QPointF(r.s_x, r.s_y);
        row.end = QPointF(r.e_x, r.e_y);
        row.lengthPx = r.length;
        // The method stays at its default, Series, and without a calibration objectSizes gives no
        // millimetre sizes.
        return row;
    }
    return detailRow(*r.detail, r.rep, number);
}

}  // namespace

ObjectRow detailRow(const RecordDetail& d, const QString& replicate, int number) {
    ObjectRow row;
    row.replicate = replicate;
    row.number = number;
    row.method = methodOf(d.method);
    // A path of one point gives a start but no end; an empty path falls back to the press.
    row.start = d.path.empty() ? d.press : d.path.front();
    if (d.path.size() >= 2)
        row.end = d.path.back();
    row.lengthPx = d.length;
    // Zero or less counts as no calibration, and its text is then dropped as well.
    if (d.pxPerMm > 0) {
        row.pxPerMm = d.pxPerMm;
        row.calibration = d.calibration;
    }
    if (!d.outline.empty())
        row.outline = ObjectOutline{d.area, d.feret, d.bounds, d.centroid};
    return row;
}

std::vector<ObjectRow> objectRows(const MeasurementState& m, const QString& picture, QDate date) {
    std::vector<ObjectRow> rows;
    // A negative number is raised to 0 before the cast, which would otherwise make it huge; the
    // size limits a number larger than the list. With 100 animals, 3 gives 3 rows and -1 gives
    // none.
    const std::size_t records =
        std::min(m.animals.size(), static_cast<std::size_t>(std::max(m.number, 0)));
    for (std::size_t i = 0; i < records; ++i)
        rows.push_back(recordRow(m.animals[i], static_cast<int>(i) + 1));
    for (std::size_t i = 0; i < m.counted.size(); ++i) {
        ObjectRow row;
        row.replicate = m.counted[i].rep;
        // Counting starts again at 1, so a number can occur twice in the result, told apart by the
        // method.
        row.number = static_cast<int>(i) + 1;
        row.method = ObjectMethod::Counting;
        row.start = m.counted[i].at;
        rows.push_back(std::move(row));
    }
    for (ObjectRow& row : rows) {
        row.picture = picture;
        row.date = date;
    }
    return rows;
}
