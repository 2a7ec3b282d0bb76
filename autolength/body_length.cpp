/*
 * Turns a press on the picture into a BodyLength in three stages: a search finds the region under
 * or near the press, a midline is run through it, and the outline is taken from what that midline
 * belongs to. A stage that finds nothing usable ends the work early with a reason and no midline.
 * Cancelling arrives as an exception out of these stages, and the public function turns it into an
 * ordinary result.
 */
#include "autolength/body_length.h"

#include <QLineF>
#include <cmath>

#include <opencv2/core.hpp>

#include "autolength/body_outline.h"
#include "autolength/interruption.h"
#include "autolength/midline.h"
#include "autolength/object_region.h"
#include "autolength/picture_window.h"

namespace {

// NoObject shares the final return, so a value outside the enumerators still yields a text.
QString reasonFor(RegionFailure failure) {
    switch (failure) {
        case RegionFailure::TooLarge:
            return QString::fromLatin1(kObjectTooLarge);
        case RegionFailure::Faint:
            return QString::fromLatin1(kFaintOutline);
        case RegionFailure::NoObject:
            break;
    }
    return QString::fromLatin1(kNoObjectHere);
}

// The object measured at full resolution: the region's pixels that lie in the piece it was cut
// to in the working copy.
cv::Mat pieceAtFullSize(const ObjectRegion& region, const MidlineResult& m) {
    cv::Mat out = cv::Mat::zeros(region.body.size(), CV_8U);
    for (int y = 0; y < region.body.rows; ++y) {
        const uchar* in = region.body.ptr<uchar>(y);
        uchar* o = out.ptr<uchar>(y);
        // Full-size to working-copy row, rounded to the nearest: with origin 110, y 4, base 100
        // and scale 2 this is (114 - 100) / 2 = 7.
        const int wy =
            static_cast<int>(std::lround((region.bodyOrigin.y() + y - m.base.y) / m.scale));
        if (wy < 0 || wy >= m.piece.rows)
            continue;
        const uchar* piece = m.piece.ptr<uchar>(wy);
        for (int x = 0; x < region.body.cols; ++x) {
            if (in[x] == 0)
                continue;
            const int wx =
                static_cast<int>(std::lround((region.bodyOrigin.x() + x - m.base.x) / m.scale));
            // Both masks must agree: the piece says which part counts, while the region keeps the
            // edge at full resolution.
            if (wx >= 0 && wx < m.piece.cols && piece[wx] != 0)
                o[x] = 255;
        }
    }
    return out;
}

BodyLength measured(const QImage& fullSize, QPoint press, const BodyOptions& options) {
    BodyLength result;
    const PicturePixels pixels{fullSize, options.asLoaded};
    RegionSearch search = findObjectRegion(pixels, press, options.reach, options.sensitivity,
                                           options.pictureBackgrounds);
    // Set before the failure check, so that a failed search reports its window too.
    result.window = search.window;
    if (!search.region) {
        result.reason = reasonFor(search.failure);
        return result;
    }
    ObjectRegion& region = *search.region;
    const MidlineResult m = bodyMidline(region, options.countTailAppendages);
    region.grey.release();  // the window's grey levels: not needed for the outline
    if (m.crossing) {
        result.reason = QString::fromLatin1(kObjectsCross);
        return result;
    }
    BodyMidline midline;
    midline.points = m.points;
    // Sums the segments: (0,0), (3,4), (3,10) gives 5 + 6 = 11.
    for (std::size_t i = 1; i < midline.points.size(); ++i)
        midline.length += QLineF(midline.points[i - 1], midline.points[i]).length();
    result.midline = std::move(midline);

    // An empty piece means that nothing was cut away, and the whole region is outlined.
    const ObjectOutline outline = objectOutline(
        m.piece.empty() ? region.body : pieceAtFullSize(region, m), region.bodyOrigin);
    result.outline = outline.polygon;
    result.area = outline.area;
    result.feret = outline.feret;
    result.bounds = outline.bounds;
    result.centroid = outline.centroid;
    if (m.notes & MidlineResult::kAppendages)
        result.notes |= kAppendagesLeftOut;
    if (m.notes & MidlineResult::kSplit)
        result.notes |= kSplitFromTouching;
    if (m.notes & MidlineResult::kTailCounted)
        result.notes |= kTailAppendageCounted;
    return result;
}

}  // namespace

// A counted tail appendage has no text here, so with that note alone the list is empty.
QStringList BodyLength::noteTexts() const {
    QStringList texts;
    if (notes & kAppendagesLeftOut)
        texts << QString::fromLatin1(kAppendagesLeftOutText);
    if (notes & kSplitFromTouching)
        texts << QString::fromLatin1(kSplitFromTouchingText);
    return texts;
}

BodyLength measureBodyLength(const QImage& fullSize, QPoint press, const BodyOptions& options) {
    // Its windows are small: OpenCV's worker threads would cost more than they give.
    workOnCallingThreads();
    // Keeps a pointer to options.cancelled, so it must end before the options do.
    const CancelScope scope(options.cancelled);
    try {
        return measured(fullSize, press, options);
    } catch (const MeasurementCancelled&) {
        // A fresh result: what was measured before the exception, the window included, is lost.
        BodyLength cancelled;
        cancelled.reason = QString::fromLatin1(kCancelled);
        return cancelled;
    }
}

BodyLength measureBodyLength(const QImage& fullSize, QPoint press, int reach) {
    BodyOptions options;
    options.reach = reach;
    return measureBodyLength(fullSize, press, options);
}
