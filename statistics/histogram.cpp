#include "statistics/histogram.h"

#include <algorithm>
#include <cmath>

#include "statistics/bin_width.h"
#include "statistics/value_order.h"

namespace {

// Bin indices are counted exactly as doubles and as 64-bit integers up to here.
constexpr double kMostBinIndex = 9007199254740992.0;  // 2^53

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
    h.width = width;
    h.counts.assign(groups.size(), {});
    bool any = false;
    double min = 0, max = 0;
    for (std::span<const double> g : groups) {
        if (g.empty())
            continue;
        if (!any || orderedBefore(g.front(), min))
            min = g.front();
        if (!any || orderedBefore(max, g.back()))
            max = g.back();
        any = true;
    }
    if (!any)
        return h;
    if (!std::isfinite(min) || !std::isfinite(max) || !std::isfinite(width) ||
        !(width >= kLeastBinWidth)) {
        h.drawable = false;
        return h;
    }
    // Each widening at least doubles the width; from the least width to past the largest double
    // takes under 2000.
    double low = binOf(min, h.width);
    double high = binOf(max, h.width);
    for (int guard = 0; guard < 4000 && !(high - low + 1 <= maxBins); ++guard) {
        h.width = nextStep125(h.width);
        h.widened = true;
        if (!std::isfinite(h.width))
            break;
        low = binOf(min, h.width);
        high = binOf(max, h.width);
    }
    const bool fits = std::isfinite(h.width) && high - low + 1 <= maxBins &&
                      std::fabs(low) <= kMostBinIndex && std::fabs(high) <= kMostBinIndex &&
                      std::isfinite(low * h.width) && std::isfinite((high + 1) * h.width);
    if (!fits) {
        h.drawable = false;
        return h;
    }
    h.first = static_cast<std::int64_t>(low);
    h.bins = static_cast<int>(high - low + 1);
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
