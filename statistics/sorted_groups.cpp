#include "statistics/sorted_groups.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "statistics/value_order.h"

namespace {

// How many values of the groups come at or before the one with order key `key`.
std::size_t countUpTo(SortedGroups groups, std::uint64_t key) {
    std::size_t count = 0;
    for (std::span<const double> g : groups) {
        count += static_cast<std::size_t>(
            std::partition_point(g.begin(), g.end(),
                                 [key](double v) { return orderKey(v) <= key; }) -
            g.begin());
    }
    return count;
}

}  // namespace

std::size_t valueCount(SortedGroups groups) {
    std::size_t n = 0;
    for (std::span<const double> g : groups)
        n += g.size();
    return n;
}

double nthValue(SortedGroups groups, std::size_t k) {
    const std::span<const double>* only = nullptr;
    std::uint64_t low = UINT64_MAX, high = 0;
    int nonEmpty = 0;
    for (const std::span<const double>& g : groups) {
        if (g.empty())
            continue;
        ++nonEmpty;
        only = &g;
        low = std::min(low, orderKey(g.front()));
        high = std::max(high, orderKey(g.back()));
    }
    if (nonEmpty == 1)
        return (*only)[k];
    if (k == 0)
        return fromOrderKey(low);
    if (k + 1 == valueCount(groups))
        return fromOrderKey(high);
    // The least key with more than k values at or before it is the key of the value sought: a
    // bisection of the keys between the smallest and the largest value, some 64 steps of a binary
    // search in each group.
    while (low < high) {
        const std::uint64_t middle = low + (high - low) / 2;
        if (countUpTo(groups, middle) > k)
            high = middle;
        else
            low = middle + 1;
    }
    return fromOrderKey(low);
}

double quantile(SortedGroups groups, double p) {
    const std::size_t n = valueCount(groups);
    const double h = static_cast<double>(n - 1) * p;
    const auto below = static_cast<std::size_t>(std::floor(h));
    if (below + 1 >= n)
        return nthValue(groups, n - 1);
    const double fraction = h - static_cast<double>(below);
    const double a = nthValue(groups, below);
    const double b = nthValue(groups, below + 1);
    return a + fraction * (b - a);
}
