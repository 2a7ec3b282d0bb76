/*
 * Derives text and millimetre sizes from an ObjectRow without changing it. The sizes are worked
 * out from the row's pixel values on each call rather than stored, so they follow any change to
 * its length, outline or calibration.
 */
#include "files/object_row.h"

#include <QFileInfo>
#include <cmath>
#include <numbers>

QString methodName(ObjectMethod method) {
    switch (method) {
        case ObjectMethod::Click:
            return QStringLiteral("click");
        case ObjectMethod::Series:
            return QStringLiteral("series");
        case ObjectMethod::Auto:
            return QStringLiteral("auto");
        case ObjectMethod::MeasureAll:
            return QStringLiteral("measure-all");
        case ObjectMethod::SegmentedLine:
            return QStringLiteral("segmented-line");
        case ObjectMethod::Counting:
            return QStringLiteral("counting");
    }
    // Reached only by a value outside the enumerators, which gives an empty name.
    return {};
}

std::ostream& operator<<(std::ostream& os, const ObjectRow& row) {
    os << "{" << row.picture.toStdString() << " #" << row.number << " "
       << methodName(row.method).toStdString() << " rep " << row.replicate.toStdString() << " ("
       << row.start.x() << ", " << row.start.y() << ")";
    if (row.end)
        os << "-(" << row.end->x() << ", " << row.end->y() << ")";
    if (row.lengthPx)
        os << " " << *row.lengthPx << " px";
    if (row.pxPerMm)
        os << " at " << *row.pxPerMm << " px/mm " << row.calibration.toStdString();
    if (row.outline) {
        const QRect& b = row.outline->bbox;
        os << " area " << row.outline->areaPx << " feret " << row.outline->feretPx << " bbox "
           << b.x() << "," << b.y() << " " << b.width() << "x" << b.height();
    }
    return os << "}";
}

ObjectSizes objectSizes(const ObjectRow& row) {
    ObjectSizes sizes;
    // The negated test also turns away a NaN calibration, which a plain <= 0 would let through.
    if (!row.pxPerMm || !(*row.pxPerMm > 0))
        return sizes;
    const double scale = *row.pxPerMm;
    if (row.lengthPx)
        sizes.lengthMm = *row.lengthPx / scale;
    if (row.outline) {
        // At 10 px/mm an area of 500 px becomes 500 / 100 = 5 mm2; with a length of 50 px, which
        // is 5 mm, the width is 1 mm.
        const double area = row.outline->areaPx / (scale * scale);
        sizes.areaMm2 = area;
        sizes.esdMm = std::sqrt(4 * area / std::numbers::pi);
        sizes.feretMm = row.outline->feretPx / scale;
        // A length of zero leaves the width none instead of dividing by it.
        if (sizes.lengthMm && *sizes.lengthMm > 0)
            sizes.widthMm = area / *sizes.lengthMm;
    }
    return sizes;
}

QString pictureStem(const QString& picture) {
    return QFileInfo(picture).completeBaseName();
}
