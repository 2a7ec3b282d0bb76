/*
 * Reduces the two places where a JPEG can state its resolution to one judged result. fromJfif and
 * fromExif each fill a PictureResolution and pass it through inUnit, which hands values with an
 * absolute unit on to judged. statedResolution then picks between the two. The values and the unit
 * must be set before judged runs, since dpi() reads them.
 */
#include "calibration/picture_resolution.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMinDpi = 10;
constexpr double kMaxDpi = 1e7;
constexpr double kSquareTolerance = 0.001;
// Wide enough for whole dots per centimetre: 28 are 71.12 dpi and 38 are 96.52, and both count as
// defaults.
constexpr double kDefaultTolerance = 0.015;

// The verdict on values with an absolute unit.
PictureResolution judged(PictureResolution r) {
    const double dpi = r.dpi();
    // dpi() converts only the value across, so the one down is converted here.
    const double dpiDown = r.unit == PictureResolution::Unit::Centimetre ? r.y * 2.54 : r.y;
    if (!(std::min(dpi, dpiDown) >= kMinDpi && std::max(dpi, dpiDown) <= kMaxDpi)) {
        r.verdict = PictureResolution::Verdict::OutOfRange;
    } else if (std::abs(r.x - r.y) > kSquareTolerance * std::max(r.x, r.y)) {
        // Both values share a unit, so they are compared as stated: 300 by 301 differ by 1, more
        // than the 0.301 allowed.
        r.verdict = PictureResolution::Verdict::Unequal;
    } else if (std::abs(dpi - 72) <= kDefaultTolerance * 72 ||
               std::abs(dpi - 96) <= kDefaultTolerance * 96) {
        r.verdict = PictureResolution::Verdict::Default;
    } else {
        r.verdict = PictureResolution::Verdict::Offered;
    }
    return r;
}

// The verdict on values stated in `unit`; Unit::None is no absolute unit.
PictureResolution inUnit(PictureResolution r, PictureResolution::Unit unit) {
    r.unit = unit;
    if (unit != PictureResolution::Unit::None)
        return judged(r);
    r.verdict = PictureResolution::Verdict::NoUnit;
    return r;
}

PictureResolution fromJfif(const JpegDensity& d) {
    PictureResolution r;
    // libjpeg writes unit 0 with 1:1 when it is told nothing: no statement at all.
    if (!d.jfif || (d.unit == 0 && d.x == d.y))
        return r;
    // Unit 0 with unequal values, such as 2:1, does get this far and ends as NoUnit; any equal
    // pair without a unit has left above as NotStated.
    r.source = PictureResolution::Source::Jfif;
    r.x = d.x;
    r.y = d.y;
    using Unit = PictureResolution::Unit;
    return inUnit(r, d.unit == 1 ? Unit::Inch : d.unit == 2 ? Unit::Centimetre : Unit::None);
}

PictureResolution fromExif(const std::optional<ExifResolution>& e) {
    PictureResolution r;
    if (!e)
        return r;
    r.source = PictureResolution::Source::Exif;
    r.x = e->x;
    r.y = e->y;
    using Unit = PictureResolution::Unit;
    // EXIF codes its units one higher than JFIF: 2 for inches, 3 for centimetres. Any other code
    // counts as no unit.
    return inUnit(r, e->unit == 2 ? Unit::Inch : e->unit == 3 ? Unit::Centimetre : Unit::None);
}

}  // namespace

double pixelsPerMmFromDpi(double dpi) {
    return dpi / kMillimetresPerInch;
}

double pixelsPerMmFromDotsPerCm(double dotsPerCm) {
    return dotsPerCm / 10;
}

double PictureResolution::dpi() const {
    switch (unit) {
        case Unit::Inch:
            return x;
        case Unit::Centimetre:
            return x * 2.54;
        case Unit::None:
            break;
    }
    return 0;
}

double PictureResolution::pixelsPerMm() const {
    switch (unit) {
        case Unit::Inch:
            return pixelsPerMmFromDpi(x);
        case Unit::Centimetre:
            return pixelsPerMmFromDotsPerCm(x);
        case Unit::None:
            break;
    }
    return 0;
}

PictureResolution statedResolution(const JpegDensity& jfif,
                                   const std::optional<ExifResolution>& exif) {
    const PictureResolution fromHeader = fromJfif(jfif);
    if (fromHeader.offered())
        return fromHeader;
    const PictureResolution fromBlock = fromExif(exif);
    if (fromBlock.offered())
        return fromBlock;
    // A refused JFIF density hides a refused EXIF resolution, whatever the two verdicts; if
    // neither states anything, the result is NotStated.
    return fromHeader.verdict != PictureResolution::Verdict::NotStated ? fromHeader : fromBlock;
}
