/*
 * Computes the figures of one group from values already in ascending order, and compares or prints
 * them. A single span is wrapped as one group, so the same routine does the arithmetic for both
 * overloads. It reads median, minimum and maximum by position and therefore depends on that order.
 */
#include "statistics/summary.h"

#include <cmath>

#include "statistics/value_order.h"

std::ostream& operator<<(std::ostream& os, const Summary& s) {
    os << '{' << s.replicate.toStdString() << " n=" << s.n << " mean=" << s.mean << " sd=";
    if (s.sd)
        os << *s.sd;
    else
        os << "none";
    return os << " median=" << s.median << " min=" << s.min << " max=" << s.max << '}';
}

bool sameFigures(const Summary& a, const Summary& b) {
    return a.replicate == b.replicate && a.n == b.n && sameValue(a.mean, b.mean) &&
           a.sd.has_value() == b.sd.has_value() && (!a.sd || sameValue(*a.sd, *b.sd)) &&
           sameValue(a.median, b.median) && sameValue(a.min, b.min) && sameValue(a.max, b.max);
}

Summary summarize(const QString& replicate, std::span<const double> sorted) {
    return summarize(replicate, SortedGroups(&sorted, 1));
}

Summary summarize(const QString& replicate, SortedGroups groups) {
    Summary s;
    s.replicate = replicate;
    const std::size_t n = valueCount(groups);
    s.n = static_cast<int>(n);
    // With no values the defaults stay: figures of 0 and no SD.
    if (n == 0)
        return s;
    // Summed as differences from the middle value: exact for equal values, and no large sum to
    // lose the small differences in.
    const long double middle = nthValue(groups, n / 2);
    long double sum = 0;
    for (std::span<const double> g : groups) {
        for (double v : g)
            sum += v - middle;
    }
    const long double mean = middle + sum / static_cast<long double>(n);
    s.mean = static_cast<double>(mean);
    if (n > 1) {
        long double squares = 0;
        for (std::span<const double> g : groups) {
            for (double v : g) {
                const long double d = v - mean;
                squares += d * d;
            }
        }
        s.sd = static_cast<double>(std::sqrt(squares / static_cast<long double>(n - 1)));
    }
    // For 1, 2, 4, 9 the middle is the upper one, 4: the differences sum to 0, the mean is 4, the
    // squares add up to 38, the SD is the root of 38/3, about 3.56, and the median is (2 + 4) / 2
    // = 3.
    s.median = n % 2 == 1
                   ? static_cast<double>(middle)
                   : static_cast<double>(
                         (static_cast<long double>(nthValue(groups, n / 2 - 1)) + middle) / 2);
    s.min = nthValue(groups, 0);
    s.max = nthValue(groups, n - 1);
    return s;
}
