#include "statistics/bin_width.h"

#include <QRegularExpression>
#include <cmath>
#include <numbers>

namespace {

// mantissa x 10^exponent, correctly rounded: negative powers of ten are not representable, so
// those divide by the exact positive power instead of multiplying by an inexact one.
double step(int mantissa, int exponent) {
    return exponent >= 0 ? mantissa * std::pow(10.0, exponent)
                         : mantissa / std::pow(10.0, -exponent);
}

// The exponent k with 10^k <= width < 10^(k+1).
int decade(double width) {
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
    const double h = static_cast<double>(sorted.size() - 1) * p;
    const auto below = static_cast<std::size_t>(std::floor(h));
    if (below + 1 >= sorted.size())
        return sorted[sorted.size() - 1];
    const double fraction = h - static_cast<double>(below);
    return sorted[below] + fraction * (sorted[below + 1] - sorted[below]);
}

std::optional<double> automaticBinWidth(std::span<const double> sorted) {
    if (sorted.empty())
        return std::nullopt;
    const double min = sorted.front();
    const double max = sorted.back();
    if (min == max)
        return 1.0;
    const double n = static_cast<double>(sorted.size());
    const double iqr = quantile(sorted, 0.75) - quantile(sorted, 0.25);
    const double raw =
        iqr > 0 ? 2 * iqr / std::cbrt(n) : (max - min) / (std::ceil(std::log2(n)) + 1);
    return nearestStep125(raw);
}

std::optional<double> parseBinWidth(const QString& text, const QString& decimalSeparator) {
    QString t = text.trimmed();
    if (!decimalSeparator.isEmpty() && decimalSeparator != u".")
        t.replace(decimalSeparator, QStringLiteral("."));
    // Digits with at most one full stop among them; no sign, exponent, or thousands separator.
    static const QRegularExpression number(QStringLiteral("^(\\d+\\.?\\d*|\\.\\d+)$"));
    if (!number.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double width = t.toDouble(&ok);
    if (!ok || !(width > 0) || !std::isfinite(width))
        return std::nullopt;
    return width;
}
