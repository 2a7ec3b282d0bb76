/*
 * Looks for the exact scale behind a preset's whole number, first in the picture's resolution,
 * then in the dpi that dpiInPresetName reads from the name.
 */
#include "calibration/preset_scale.h"

#include <QRegularExpression>
#include <cmath>

std::optional<double> dpiInPresetName(const QString& name) {
    // Not the tail of a longer number or of a word ("A4x300dpi" still reads 300).
    static const QRegularExpression pattern(
        QStringLiteral("(?<![0-9.,])([0-9]+(?:[.,][0-9]+)?)[ -]?[dp]pi(?![a-z])"),
        QRegularExpression::CaseInsensitiveOption);
    std::optional<double> found;
    for (const QRegularExpressionMatch& m : pattern.globalMatch(name)) {
        QString number = m.captured(1);
        number.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double dpi = number.toDouble(&ok);
        if (!ok || dpi <= 0)
            continue;
        // A repeated value is no conflict: "300 dpi 300 ppi" gives 300, while "300 dpi 600 dpi"
        // gives nothing.
        if (found && *found != dpi)
            return std::nullopt;
        found = dpi;
    }
    return found;
}

std::optional<PresetScale> presetStandsFor(const QString& name, std::int32_t pixelsPerMm,
                                           const PictureResolution& picture) {
    // 300 dpi are 11.81 px/mm, so presets of 11 and 12 match and 13 does not. An exact 10 matches
    // 10 alone.
    const auto roundsTo = [&](double exact) { return std::abs(exact - pixelsPerMm) < 1; };
    if (picture.offered() && roundsTo(picture.pixelsPerMm()))
        return PresetScale{picture.pixelsPerMm(), picture.dpi(), PresetScale::From::Picture};
    if (const std::optional<double> dpi = dpiInPresetName(name)) {
        if (roundsTo(pixelsPerMmFromDpi(*dpi)))
            return PresetScale{pixelsPerMmFromDpi(*dpi), *dpi, PresetScale::From::Name};
    }
    return std::nullopt;
}
