/*
 * Turns summary figures into text, as the fields of a table row or as tab-separated lines.
 * statisticsText builds each line from statisticsFields, which passes the decimal figures through
 * statisticText and so through roundToHundredths, the one place where rounding happens. Header and
 * fields must keep the same order and number.
 */
#include "statistics/statistics_text.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "platform/convert.h"

double roundToHundredths(double value) {
    if (!std::isfinite(value) || value == 0)
        return value;
    const auto [mantissa, exponent] = significantDigits(value);
    // value = mantissa x 10^(exponent - 14); in hundredths, mantissa x 10^(exponent - 12).
    const int shift = 12 - exponent;
    if (shift <= 0)
        return value;  // no digits below the hundredths
    // The limit also keeps unit at 10^15 at most, well inside 64 bits.
    if (shift > 15)
        return std::copysign(0.0, value);  // below a thousandth: rounds to 0
    std::int64_t unit = 1;
    for (int i = 0; i < shift; ++i)
        unit *= 10;
    std::int64_t hundredths = mantissa / unit;
    const std::int64_t rest = mantissa % unit;
    // 2.675 has the digits 267500000000000 and exponent 0, so unit is 10^12, hundredths 267 and
    // rest exactly half a unit; 267 is odd and goes up, which gives 2.68.
    if (rest * 2 > unit || (rest * 2 == unit && hundredths % 2 == 1))
        ++hundredths;
    // Both below 2^53: the division is the double nearest to the decimal.
    return std::copysign(static_cast<double>(hundredths) / 100, value);
}

QString statisticText(double value, const QString& decimalSeparator) {
    return formatGeneral(roundToHundredths(value), decimalSeparator);
}

QStringList statisticsHeader() {
    return {QStringLiteral("Replicate"), QStringLiteral("n"),      QStringLiteral("Mean"),
            QStringLiteral("SD"),        QStringLiteral("Median"), QStringLiteral("Min"),
            QStringLiteral("Max")};
}

QStringList statisticsFields(const Summary& row, const QString& decimalSeparator) {
    return {row.replicate,
            intToStr(row.n),
            statisticText(row.mean, decimalSeparator),
            row.sd ? statisticText(*row.sd, decimalSeparator) : QString(),
            statisticText(row.median, decimalSeparator),
            statisticText(row.min, decimalSeparator),
            statisticText(row.max, decimalSeparator)};
}

QString statisticsText(std::span<const Summary> rows, const QString& decimalSeparator) {
    const QString tab = QStringLiteral("\t");
    QString text = statisticsHeader().join(tab) + u'\n';
    for (const Summary& row : rows) {
        QStringList fields = statisticsFields(row, decimalSeparator);
        // Only the label is free text. The fields are a fresh list, so the row's own label keeps
        // its tabs.
        for (QChar& c : fields[0]) {
            if (c == u'\t' || c == u'\n' || c == u'\r')
                c = u' ';
        }
        text += fields.join(tab) + u'\n';
    }
    return text;
}
