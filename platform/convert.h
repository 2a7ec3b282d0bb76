#pragma once
// Text <-> number conversions as the program's users see them: the integer syntax of the settings
// fields and scanner presets, and the "general" number format used for sizes in millimetres.

#include <QString>
#include <cstdint>
#include <optional>

// Blanks (U+0020) before the number, one optional sign, then decimal digits or up to eight
// hexadecimal digits after "$", "x", "X", "0x" or "0X" (taken as a 32-bit pattern).
// Anything else throws Error quoting the text.
std::int32_t strToInt(const QString& text);

// Plain decimal, "-" for negatives.
QString intToStr(std::int64_t value);

// |value| (finite, not 0) rounded to 15 significant digits: |value| = mantissa x
// 10^(exponent - 14), the mantissa of exactly 15 digits.
struct SignificantDigits {
    std::int64_t mantissa = 0;
    int exponent = 0;
};
SignificantDigits significantDigits(double value);

// General format: 15 significant digits, trailing zeros dropped, `decimalSeparator` between the
// integer and fraction digits; plain from 1E-4 up to below 1E15, otherwise "1.5E15" / "1E-5".
QString formatGeneral(double value, const QString& decimalSeparator);

// formatGeneral with the user's current decimal separator.
QString floatToStr(double value);

// A number typed into a field: digits with `decimalSeparator` or a full stop at most once among
// them, blanks around it allowed; no sign, exponent or thousands separator. nullopt for anything
// else, an empty text included.
std::optional<double> typedNumber(const QString& text, const QString& decimalSeparator);
