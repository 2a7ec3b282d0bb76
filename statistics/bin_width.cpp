#include "statistics/bin_width.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>
#include <system_error>

#include "platform/convert.h"

namespace {

// The powers of ten a double holds as normal numbers: 1e-307 to 1e308. The steps are made of them.
constexpr int kLeastExponent = -307;
constexpr int kMostExponent = 308;

// mantissa x 10^exponent, correctly rounded. Powers of ten up to 10^22 are exact doubles, and
// negative ones are not representable: those divide by the exact positive power instead of
// multiplying by an inexact one. Beyond 10^22 no power is exact, and the decimal is read as such.
double step(int mantissa, int exponent) {
    if (exponent > 22 || exponent < -22) {
        char text[16] = {};
        const auto written = std::to_chars(text, text + sizeof text, mantissa).ptr;
        *written = 'e';
        const char* end = std::to_chars(written + 1, text + sizeof text, exponent).ptr;
        double value = 0;
        if (std::from_chars(text, end, value).ec == std::errc::result_out_of_range)
            return exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
        return value;
    }
    return exponent >= 0 ? mantissa * std::pow(10.0, exponent)
                         : mantissa / std::pow(10.0, -exponent);
}

// The exponent k with 10^k <= width < 10^(k+1), within the powers of ten above: a width below
// 1e-307 (zero and negative ones included) gives -307, one from 1e308 on (infinity, NaN) 308.
int decade(double width) {
    if (!(width >= step(1, kLeastExponent)))
        return kLeastExponent;
    if (!(width < step(1, kMostExponent)))
        return kMostExponent;
    int k = static_cast<int>(std::floor(std::log10(width)));
    if (step(1, k) > width)
        --k;
    else if (step(1, k + 1) <= width)
        ++k;
    return k;
}

}  // namespace

double nearestStep125(double width) {
    const int k = decade(width);
    const double m = width / step(1, k);
    if (m < std::numbers::sqrt2)
        return step(1, k);
    if (m < std::sqrt(10.0))
        return step(2, k);
    if (m < std::sqrt(50.0))
        return step(5, k);
    return step(1, k + 1);
}

double nextStep125(double width) {
    const int k = decade(width);
    if (step(2, k) > width)
        return step(2, k);
    if (step(5, k) > width)
        return step(5, k);
    return step(1, k + 1);
}

double quantile(std::span<const double> sorted, double p) {
    return quantile(SortedGroups(&sorted, 1), p);
}

std::optional<double> automaticBinWidth(std::span<const double> sorted) {
    return automaticBinWidth(SortedGroups(&sorted, 1));
}

std::optional<double> automaticBinWidth(SortedGroups groups) {
    const std::size_t count = valueCount(groups);
    if (count == 0)
        return std::nullopt;
    const double min = nthValue(groups, 0);
    const double max = nthValue(groups, count - 1);
    if (min == max)
        return 1.0;
    const double n = static_cast<double>(count);
    const double iqr = quantile(groups, 0.75) - quantile(groups, 0.25);
    const double raw =
        iqr > 0 ? 2 * iqr / std::cbrt(n) : (max - min) / (std::ceil(std::log2(n)) + 1);
    return nearestStep125(raw);
}

std::optional<double> parseBinWidth(const QString& text, const QString& decimalSeparator) {
    const std::optional<double> width = typedNumber(text, decimalSeparator);
    if (!width || !(*width > 0))
        return std::nullopt;
    return width;
}
