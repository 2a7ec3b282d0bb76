#include "measurement/in_force.h"

#include <cmath>

#include "platform/convert.h"

namespace {

// A scale or a resolution as the user reads it: at most two decimals.
QString rounded(double value) {
    return floatToStr(std::round(value * 100) / 100);
}

// The next click of a pair: a phase of 1 starts the pair, a phase of 0 ends it.
QString pairEnd(const MeasurementState& s) {
    return s.mklick == 1 ? QStringLiteral("click its first end")
                         : QStringLiteral("click its second end");
}

}  // namespace

EffectiveMode effectiveMode(const MeasurementState& s) {
    if (s.counting)
        return EffectiveMode::Counting;
    if (s.getstand)
        return EffectiveMode::Standard;
    if (s.autoLength)
        return EffectiveMode::AutoLength;
    if (s.messserie)
        return EffectiveMode::Series;
    return EffectiveMode::Single;
}

QString modeText(const MeasurementState& s) {
    const QString next = intToStr(s.number + 1);
    switch (effectiveMode(s)) {
        case EffectiveMode::Counting:
            return QStringLiteral("Mode: Counting: clicks are marked and counted");
        case EffectiveMode::Standard:
            if (!s.messserie) {
                return QStringLiteral(
                    "Mode: Single Measurement, calibrating from its first "
                    "3 records");
            }
            return QStringLiteral("Mode: Standard, 1 mm reference ") + next +
                   QStringLiteral(" of 3: ") + pairEnd(s);
        case EffectiveMode::AutoLength:
            return QStringLiteral("Mode: Auto Length, object ") + next +
                   QStringLiteral(": click on it to measure it along its body");
        case EffectiveMode::Series:
            return QStringLiteral("Mode: Series Measurement, object ") + next +
                   QStringLiteral(": ") + pairEnd(s);
        case EffectiveMode::Single:
            break;
    }
    if (s.mklick != 1)
        return QStringLiteral("Mode: Single Measurement: the length is summed, not recorded");
    return QStringLiteral("Mode: Single Measurement: every click extends one line");
}

QString calibrationText(const MeasurementState& s) {
    if (!s.std)
        return QStringLiteral("Calibration: none: sizes are not computed");
    const QString perMm = intToStr(s.standard.length) + QStringLiteral(" px/mm");
    if (s.standardIsPreset) {
        return QStringLiteral("Calibration: ") + perMm + QStringLiteral(" of the scan, preset ") +
               s.standardPreset;
    }
    if (s.standardScale == 1)
        return QStringLiteral("Calibration: ") + perMm + QStringLiteral(" of the scan, measured");
    return QStringLiteral("Calibration: ") + perMm + QStringLiteral(" in the ") +
           rounded(s.standardScale) + QStringLiteral("x reduced view = ") +
           rounded(s.standard.length * s.standardScale) +
           QStringLiteral(" px/mm of the scan, measured");
}
