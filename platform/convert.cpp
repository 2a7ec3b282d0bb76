/*
 * Converts between text and numbers for integers and doubles. Integer parsing walks the text once
 * by index and leaves through rejectInteger, which throws, while typedNumber reports bad input
 * with nullopt. Formatting a double takes two steps: significantDigits rounds the magnitude to a
 * mantissa and an exponent, then formatGeneral places sign, zeros and separator around those
 * digits. Functions that need a decimal separator take it as an argument; floatToStr fetches the
 * current one on each call.
 */
#include "platform/convert.h"

#include <QRegularExpression>
#include <charconv>
#include <cmath>

#include "platform/error.h"
#include "platform/locale_facts.h"

namespace {

[[noreturn]] void rejectInteger(const QString& text) {
    throw Error(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

// Gives -1 for a character that is no hex digit, so callers must test the result before casting it
// to unsigned.
int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

}  // namespace

std::int32_t strToInt(const QString& text) {
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && text[i] == u' ')
        ++i;

    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }

    bool hex = false;
    // The sign comes before the prefix, so "-$10" is -16 while "$-10" is rejected.
    if (i < n && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }

    if (i >= n)
        rejectInteger(text);  // empty, a lone sign or a lone prefix

    if (hex) {
        // Counts digits, leading zeros included, so "$000000001" is refused; with eight at most,
        // the shifts below lose no bits.
        if (n - i > 8)
            rejectInteger(text);
        // "$FFFFFFFF" fills all 32 bits and returns -1, as does "-$1".
        std::uint32_t pattern = 0;
        for (; i < n; ++i) {
            const int d = hexDigit(text[i]);
            if (d < 0)
                rejectInteger(text);
            pattern = (pattern << 4) | static_cast<std::uint32_t>(d);
        }
        // Negation wraps in 32 bits, as the pattern itself does.
        return static_cast<std::int32_t>(negative ? 0u - pattern : pattern);
    }

    std::int64_t value = 0;
    // The negative range reaches one further, so "-2147483648" passes and "2147483648" does not.
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    for (; i < n; ++i) {
        const char16_t u = text[i].unicode();
        if (u < u'0' || u > u'9')
            rejectInteger(text);
        value = value * 10 + (u - u'0');
        // Tested after each digit, so the 64-bit value stays small enough for the next
        // multiplication however long the text is.
        if (value > limit)
            rejectInteger(text);
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

QString intToStr(std::int64_t value) {
    return QString::number(value);
}

// The sign is dropped, so the caller has to add it. For 0.00012345 the buffer holds
// 1.23450000000000e-04, giving mantissa 123450000000000 and exponent -4.
SignificantDigits significantDigits(double value) {
    // Scientific with 14 decimals rounds correctly to 15 significant digits:
    // d.dddddddddddddde[+-]x. to_chars, unlike printf, ignores the C locale (whose separator may be
    // a comma).
    char buf[64];
    const auto [end, ec] =
        std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
    (void)ec;  // 64 characters always suffice
    SignificantDigits out;
    const char* p = buf;
    for (; p != end && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9')
            out.mantissa = out.mantissa * 10 + (*p - '0');
    }
    // The exponent after 'e': a sign, then digits; the buffer is not NUL-terminated.
    const char* e = p + 1;
    const bool negativeExponent = e != end && *e == '-';
    // from_chars accepts no leading plus, so the sign is stepped over here and a minus applied
    // afterwards.
    if (e != end && (*e == '-' || *e == '+'))
        ++e;
    std::from_chars(e, end, out.exponent);
    if (negativeExponent)
        out.exponent = -out.exponent;
    return out;
}

QString formatGeneral(double value, const QString& decimalSeparator) {
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    // Also catches negative zero, which therefore prints without a sign.
    if (value == 0)
        return QStringLiteral("0");

    // The exponent is taken after rounding: 999999999999999.9 rounds up to exponent 15 and prints
    // as "1E15".
    const SignificantDigits significant = significantDigits(value);
    QString digits = QString::number(significant.mantissa);
    const int exponent = significant.exponent;
    while (digits.size() > 1 && digits.endsWith(u'0'))
        digits.chop(1);

    QString out;
    if (value < 0)
        out.append(u'-');
    if (exponent >= -4 && exponent < 15) {
        if (exponent < 0) {
            out.append(u'0').append(decimalSeparator);
            // Exponent -4 with digits "12345" puts three zeros after the separator: 0.00012345.
            out.append(QString(-exponent - 1, u'0')).append(digits);
        } else if (digits.size() <= exponent + 1) {
            // 1500 has digits "15" and exponent 3, so two zeros are put back.
            out.append(digits).append(QString(exponent + 1 - digits.size(), u'0'));
        } else {
            // 25.4 has digits "254" and exponent 1, so it splits after two digits.
            out.append(digits.left(exponent + 1)).append(decimalSeparator);
            out.append(digits.mid(exponent + 1));
        }
    } else {
        out.append(digits[0]);
        if (digits.size() > 1)
            out.append(decimalSeparator).append(digits.mid(1));
        out.append(u'E').append(QString::number(exponent));
    }
    return out;
}

QString floatToStr(double value) {
    return formatGeneral(value, currentLocaleFacts().decimalSeparator);
}

std::optional<double> typedNumber(const QString& text, const QString& decimalSeparator) {
    QString t = text.trimmed();
    // Every separator becomes a full stop, so with a comma "1,2.3" turns into "1.2.3" and fails
    // the pattern.
    if (!decimalSeparator.isEmpty() && decimalSeparator != u".")
        t.replace(decimalSeparator, QStringLiteral("."));
    static const QRegularExpression number(QStringLiteral("^(\\d+\\.?\\d*|\\.\\d+)$"));
    if (!number.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = t.toDouble(&ok);
    // A long enough run of digits matches the pattern yet exceeds the range of a double.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}
