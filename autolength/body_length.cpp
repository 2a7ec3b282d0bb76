#include "autolength/body_length.h"

#include <QLineF>

#include "autolength/midline.h"
#include "autolength/object_region.h"

BodyLength measureBodyLength(const QImage& fullSize, QPoint press, int reach) {
    BodyLength result;
    const RegionSearch search = findObjectRegion(fullSize, press, reach);
    result.window = search.window;
    if (!search.region) {
        result.reason = QString::fromLatin1(
            search.failure == RegionFailure::TooLarge ? kObjectTooLarge : kNoObjectHere);
        return result;
    }
    BodyMidline midline;
    midline.points = bodyMidline(*search.region);
    for (std::size_t i = 1; i < midline.points.size(); ++i)
        midline.length += QLineF(midline.points[i - 1], midline.points[i]).length();
    result.midline = std::move(midline);
    return result;
}
