#pragma once
// Numbers in the files other programs read: the shortest decimal text that reads back as the
// very same double, with "." whatever the locale.

#include <QString>
#include <optional>

// The shortest text (at most 17 significant digits) from which a correctly rounding reader
// (strtod, Python's float, R) gets `value` back bit for bit: 0.1 stays "0.1", 1/3 is
// "0.3333333333333333", whole numbers have no decimals ("120"), very large or small values use
// an exponent ("1e-07"). "-0" is written "0"; a value that is not finite has no text (empty).
QString exactNumber(double value);

// exactNumber, or empty where there is no value.
QString exactNumber(const std::optional<double>& value);
