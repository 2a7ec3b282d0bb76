#include "files/exact_number.h"

#include <charconv>
#include <cmath>

QString exactNumber(double value) {
    if (!std::isfinite(value))
        return {};
    if (value == 0)
        return QStringLiteral("0");
    // Without a precision, to_chars gives the shortest form that round-trips, in the C locale.
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    if (error != std::errc())
        return {};
    return QString::fromLatin1(text, end - text);
}

QString exactNumber(const std::optional<double>& value) {
    return value ? exactNumber(*value) : QString();
}
