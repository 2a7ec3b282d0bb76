#include "statistics/histogram.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "statistics/bin_width.h"

namespace {

// floor(value / width) with the snapping of binIndex, as a double: far outside the range of
// bins that is ever drawn it does not overflow.
double binOf(double value, double width) {
    const double q = value / width;
    const double whole = std::nearbyint(q);
    if (std::fabs(q - whole) <= 1e-9 * std::max(1.0, std::fabs(whole)))
        return whole;
    return std::floor(q);
}

}  // namespace

std::int64_t binIndex(double value, double width) {
    return static_cast<std::int64_t>(binOf(value, width));
}

Histogram makeHistogram(std::span<const std::span<const double>> groups, double width,
                        int maxBins) {
    Histogram h;
    double min = std::numeric_limits<double>::infinity();
    double max = -min;
    for (std::span<const double> g : groups) {
        if (g.empty())
            continue;
        min = std::min(min, g.front());
        max = std::max(max, g.back());
    }
    h.width = width;
    h.counts.assign(groups.size(), {});
    if (min > max)
        return h;
    // Each widening at least doubles the width; a few thousand cover every double.
    for (int guard = 0; guard < 4000; ++guard) {
        if (binOf(max, h.width) - binOf(min, h.width) + 1 <= maxBins || !std::isfinite(h.width))
            break;
        h.width = nextStep125(h.width);
        h.widened = true;
    }
    h.first = binIndex(min, h.width);
    h.bins = static_cast<int>(binIndex(max, h.width) - h.first + 1);
    for (std::size_t gi = 0; gi < groups.size(); ++gi) {
        const std::span<const double> g = groups[gi];
        std::vector<int>& counts = h.counts[gi];
        counts.assign(static_cast<std::size_t>(h.bins), 0);
        // Bins are monotonic in the value: each bin's values form one run of the sorted group,
        // found by binary search rather than by looking at every value.
        auto begin = g.begin();
        for (int b = 0; b < h.bins && begin != g.end(); ++b) {
            const std::int64_t next = h.first + b + 1;
            const auto end = std::partition_point(
                begin, g.end(), [&](double v) { return binIndex(v, h.width) < next; });
            counts[static_cast<std::size_t>(b)] = static_cast<int>(end - begin);
            begin = end;
        }
    }
    return h;
}
