#include "statistics/summary.h"

#include <cmath>

std::ostream& operator<<(std::ostream& os, const Summary& s) {
    os << '{' << s.replicate.toStdString() << " n=" << s.n << " mean=" << s.mean << " sd=";
    if (s.sd)
        os << *s.sd;
    else
        os << "none";
    return os << " median=" << s.median << " min=" << s.min << " max=" << s.max << '}';
}

Summary summarize(const QString& replicate, std::span<const double> sorted) {
    Summary s;
    s.replicate = replicate;
    const std::size_t n = sorted.size();
    s.n = static_cast<int>(n);
    if (n == 0)
        return s;
    // Summed as differences from the middle value: exact for equal values, and no large sum to
    // lose the small differences in.
    const long double middle = sorted[n / 2];
    long double sum = 0;
    for (double v : sorted)
        sum += v - middle;
    const long double mean = middle + sum / static_cast<long double>(n);
    s.mean = static_cast<double>(mean);
    if (n > 1) {
        long double squares = 0;
        for (double v : sorted) {
            const long double d = v - mean;
            squares += d * d;
        }
        s.sd = static_cast<double>(std::sqrt(squares / static_cast<long double>(n - 1)));
    }
    s.median = n % 2 == 1 ? sorted[n / 2]
                          : static_cast<double>(
                                (static_cast<long double>(sorted[n / 2 - 1]) + sorted[n / 2]) / 2);
    s.min = sorted.front();
    s.max = sorted.back();
    return s;
}
