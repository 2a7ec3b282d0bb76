#include "measurement/in_force.h"

#include <cmath>

#include "measurement/modes.h"
#include "platform/convert.h"
#include "platform/locale_facts.h"

namespace {

// A scale or a resolution as the user reads it: at most two decimals.
QString rounded(double value) {
    return floatToStr(std::round(value * 100) / 100);
}

}  // namespace

Mode effectiveMode(const MeasurementState& s) {
    if (s.counting)
        return Mode::Counting;
    if (s.getstand)
        return Mode::Standard;
    // Modes whose presses are not clicks are what was chosen; the others are as the flags make
    // them.
    if (modeRow(s.chosenMode).tool != ToolKind::Clicks)
        return s.chosenMode;
    return s.messserie ? Mode::Series : Mode::Single;
}

QString modeText(const MeasurementState& s) {
    return modeRow(effectiveMode(s)).text(s);
}

QString calibrationText(const MeasurementState& s) {
    if (!s.std)
        return QStringLiteral("Calibration: none: sizes are not computed");
    if (s.standardExact > 0) {
        // Always to a thousandth ("12.000"): the exact value is what sets it apart from a whole
        // number, also where it comes out whole.
        QString perMm = QString::number(s.standardExact, 'f', 3);
        perMm.replace(QLatin1Char('.'), currentLocaleFacts().decimalSeparator);
        return QStringLiteral("Calibration: ") + perMm + QStringLiteral(" px/mm of the scan, ") +
               s.standardNote;
    }
    const QString perMm = intToStr(s.standard.length) + QStringLiteral(" px/mm");
    if (s.standardKind == CalibrationKind::Preset) {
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
