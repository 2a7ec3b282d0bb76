/*
 * Builds the English phrases that tell where a calibration came from, why a picture's resolution
 * is not offered, and how far rounding to whole pixels per millimetre puts sizes off. The small
 * helpers round and format the numbers; the public functions choose the wording and join the
 * pieces. roundingWarning does the most: it finds the exact value behind a measured or preset
 * Standard, has it compared with the whole one, and returns a short text and a full sentence, or
 * an empty warning when there is nothing to say.
 */
#include "measurement/calibration_words.h"

#include <algorithm>
#include <cmath>

#include "calibration/calibration_rounding.h"
#include "calibration/preset_scale.h"
#include "platform/convert.h"
#include "platform/locale_facts.h"

namespace {

// `value` rounded to `decimals`, as the user reads it.
QString rounded(double value, int decimals) {
    // std::round takes halves away from zero, unlike the nearbyint used for measured sizes.
    const double scale = std::pow(10.0, decimals);
    return floatToStr(std::round(value * scale) / scale);
}

// A positive value to one significant digit in plain decimals ("0.02", "0.00002", "3"), with the
// user's decimal separator; what an uncertainty is worth.
QString oneSignificantDigit(double value) {
    // Zero, negative and non-finite values have no usable logarithm, so they leave before log10 is
    // taken.
    if (!std::isfinite(value) || value <= 0)
        return QStringLiteral("0");
    // The place of the first digit gives the decimals: 0.02 has a logarithm of about -1.7, floored
    // to -2, so 2 decimals. From 1 up there are none, so 25 stays "25" and is not cut to one
    // digit.
    const auto decimalsOf = [](double v) { return std::max(0, -int(std::floor(std::log10(v)))); };
    int decimals = decimalsOf(value);
    double scale = std::pow(10.0, decimals);
    const double r = std::round(value * scale) / scale;
    // 0.096 rounds to 0.1: one decimal fewer.
    decimals = decimalsOf(r);
    // The 'f' format avoids an exponent for tiny values. QString::number writes a full stop
    // whatever the locale, so the user's separator is put in afterwards.
    QString text = QString::number(r, 'f', decimals);
    text.replace(QLatin1Char('.'), currentLocaleFacts().decimalSeparator);
    return text;
}

// A share as per cent: whole from 5 % up ("9"), to a tenth below ("1.6", "0.5").
QString percent(double share) {
    // The sign is dropped, and the unrounded value picks the precision: 0.094 reads as 9, 0.016 as
    // 1.6.
    const double p = std::abs(share) * 100;
    return rounded(p, p >= 5 ? 0 : 1);
}

QString dpiText(double dpi) {
    return rounded(dpi, 2) + QStringLiteral(" dpi");
}

QString perMm(double pixelsPerMm) {
    return rounded(pixelsPerMm, 3) + QStringLiteral(" px/mm");
}

// What `whole` against `exact` does to every size: "9.8 % too large".
QString sizesOff(const CalibrationRounding& r) {
    // A size is pixels divided by the calibration, so a whole value below the exact one makes
    // sizes too large. With 4.4 exact and 4 whole, 4.4 / 4 - 1 = 0.1, which is 10 % too large.
    const double off = r.exact / r.whole - 1;
    return rounded(std::abs(off) * 100, 1) +
           (off > 0 ? QStringLiteral(" % too large") : QStringLiteral(" % too small"));
}

}  // namespace

QString rulerNote(int ticks, double uncertainty, double divisionMm) {
    QString ruler = QStringLiteral("the ruler");
    // The division is a computed double, so it is matched within a tiny tolerance rather than for
    // equality. Any other division is simply called the ruler.
    if (std::abs(divisionMm - kMillimetresPerInch / 16) < 1e-9)
        ruler = QStringLiteral("the inch ruler in sixteenths");
    else if (std::abs(divisionMm - kMillimetresPerInch / 10) < 1e-9)
        ruler = QStringLiteral("the inch ruler in tenths");
    // `uncertainty` is a share, so 0.0002 is shown as 0.02 %.
    return QStringLiteral("from ") + ruler + QStringLiteral(" (") + intToStr(ticks) +
           QStringLiteral(" ticks, \u00b1 ") + oneSignificantDigit(uncertainty * 100) +
           QStringLiteral(" %)");
}

QString resolutionText(const PictureResolution& resolution) {
    // A resolution stated per centimetre is quoted in that unit, so the user sees the number the
    // picture holds; other units go through dpi().
    if (resolution.unit == PictureResolution::Unit::Centimetre)
        return rounded(resolution.x, 2) + QStringLiteral(" dots per cm");
    return dpiText(resolution.dpi());
}

QString resolutionNote(const PictureResolution& resolution) {
    return QStringLiteral("from its ") + resolutionText(resolution);
}

QString resolutionWithheld(const PictureResolution& resolution) {
    // An offered resolution gives an empty text, as there is nothing to explain. The switch has no
    // default; a value outside its cases reaches the return at the end.
    switch (resolution.verdict) {
        case PictureResolution::Verdict::Offered:
            return {};
        case PictureResolution::Verdict::NotStated:
            return QStringLiteral("the picture states no resolution");
        case PictureResolution::Verdict::NoUnit:
            return QStringLiteral("the picture's resolution has no unit, only an aspect ratio");
        case PictureResolution::Verdict::Default:
            return QStringLiteral("the picture's ") + dpiText(resolution.dpi()) +
                   QStringLiteral(" is what cameras and programs write, not a scan's");
        case PictureResolution::Verdict::Unequal:
            return QStringLiteral("the picture's resolution differs across and down");
        case PictureResolution::Verdict::OutOfRange:
            return QStringLiteral("the picture's ") + dpiText(resolution.dpi()) +
                   QStringLiteral(" is no scan's resolution");
    }
    return QStringLiteral("the picture states no resolution");
}

RoundingWarning roundingWarning(const MeasurementState& s, const PictureResolution& picture) {
    // No Standard means nothing to warn of, and an exact calibration above 0 means the whole
    // number's rounding does not matter.
    if (!s.std || s.standardExact > 0)
        return {};
    // The advice names the picture's resolution only when that is on offer; otherwise the ruler
    // alone is suggested.
    const QString exactWays = picture.offered() ? QStringLiteral("from the ruler or its resolution")
                                                : QStringLiteral("from the ruler");
    if (s.standardKind == CalibrationKind::Measured) {
        // For a measured Standard the exact value is the unrounded mean of its references, set
        // against the whole number kept as its length.
        const CalibrationRounding r = calibrationRounding(s.standard.length, s.referenceMean);
        if (!r.warns)
            return {};
        // A Standard in the reduced view gains most from the scan's own pixels.
        const QString fix =
            s.standardScale > 1
                ? QStringLiteral("calibrate at Full Size, zoomed in, or from the ruler")
                : QStringLiteral("calibrate ") + exactWays;
        // The short text comes first, with the size of the miss and the remedy; the second gives
        // the numbers behind it.
        return {QStringLiteral("rounded by ") + percent(r.miss) + QStringLiteral(" %: ") + fix,
                QStringLiteral("The Standard's references averaged ") + perMm(r.exact) +
                    QStringLiteral(" of the view they were measured in; its whole ") +
                    intToStr(r.whole) + QStringLiteral(" makes every size ") + sizesOff(r) +
                    QStringLiteral(".")};
    }
    if (s.standardKind != CalibrationKind::Preset)
        return {};
    // A preset has no references to average, so its exact value comes from the resolution it
    // stands for. Where none can be found there is nothing to compare with, and no warning is
    // given.
    const std::optional<PresetScale> scale =
        presetStandsFor(s.standardPreset, s.standard.length, picture);
    if (!scale)
        return {};
    const CalibrationRounding r = calibrationRounding(s.standard.length, scale->pixelsPerMm);
    if (!r.warns)
        return {};
    // The sentence names the source of the dpi figure, so the user can check it.
    const QString from = scale->from == PresetScale::From::Picture
                             ? QStringLiteral("The picture states ")
                             : QStringLiteral("The preset's name says ");
    // For 300 dpi the exact value is 11.811 px/mm; a preset of 12 then gives 11.811 / 12 - 1, or
    // sizes 1.6 % too small.
    return {QStringLiteral("rounded by ") + percent(r.miss) + QStringLiteral(" %: calibrate ") +
                exactWays,
            from + dpiText(scale->dpi) + QStringLiteral(" = ") + perMm(r.exact) +
                QStringLiteral("; the preset's ") + intToStr(r.whole) +
                QStringLiteral(" makes every size ") + sizesOff(r) + QStringLiteral(".")};
}
