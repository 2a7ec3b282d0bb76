#pragma once
// The bins of the size histogram. Bins are aligned on whole multiples of their width: bin i holds
// the values v with i w <= v < (i + 1) w. The histogram runs from the bin holding the smallest
// value to the one holding the largest, and counts each group's values per bin.

#include <cstdint>
#include <span>
#include <vector>

// The bin of `value` for the width `width`: floor(value / width), where a quotient within a
// billionth (relative) of a whole number counts as that number, so that a size of 0.3 with a
// width of 0.1 lies in bin 3, as written, rather than in bin 2, as 0.3 / 0.1 computes.
std::int64_t binIndex(double value, double width);

struct Histogram {
    double width = 0;                      // the width used
    std::int64_t first = 0;                // the index of the first bin
    int bins = 0;                          // none when there are no values
    bool widened = false;                  // the width asked for gave more than the bins allowed
    bool drawable = true;                  // false: the width cannot draw the values; no bins
    std::vector<std::vector<int>> counts;  // per group, per bin

    // The lower edge of bin i of the histogram, (first + i) width.
    double edge(int i) const { return static_cast<double>(first + i) * width; }
};

// The least width a histogram is drawn at: the least 1-2-5 step (bin_width.h), so that a width
// can always be widened step by step.
inline constexpr double kLeastBinWidth = 1e-307;

// The histogram of `groups` (each ascending) at `width`. When that would give more than `maxBins`
// bins (at least 1), the width is widened to the next 1-2-5 step, and again, until it gives at
// most `maxBins`: neighbouring bins are merged into ones of a round width.
//
// Not drawable (no bins, `drawable` false) when the width is below kLeastBinWidth or not finite,
// when a value is not finite, or when the bins of the width, widened as far as needed, lie beyond
// 2^53 widths from 0 (too fine for the values' magnitude to count bins exactly) or their edges
// beyond the doubles. No values: no bins, drawable.
Histogram makeHistogram(std::span<const std::span<const double>> groups, double width, int maxBins);
