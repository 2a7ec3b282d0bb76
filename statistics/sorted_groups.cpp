#include "statistics/sorted_groups.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "statistics/value_order.h"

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
    // Each round takes the middle candidate of the group with the most as the pivot and counts,
    // in every group, the candidates below it and equal to it: the value sought is the pivot, or
    // lies among those below or among those above, and the others are left out. The largest
    // group's candidates are at least halved every round they hold the pivot.
    struct Candidates {
        std::size_t from, to, below, through;
    };
    std::vector<Candidates> c;
    c.reserve(groups.size());
    for (std::span<const double> g : groups)
        c.push_back({0, g.size(), 0, 0});
    for (;;) {
        std::size_t most = 0;
        for (std::size_t g = 1; g < c.size(); ++g) {
            if (c[g].to - c[g].from > c[most].to - c[most].from)
                most = g;
        }
        const double pivot = groups[most][c[most].from + (c[most].to - c[most].from) / 2];
        std::size_t below = 0, equal = 0;
        for (std::size_t g = 0; g < c.size(); ++g) {
            const auto begin = groups[g].begin();
            const auto first = std::lower_bound(begin + static_cast<std::ptrdiff_t>(c[g].from),
                                                begin + static_cast<std::ptrdiff_t>(c[g].to), pivot,
                                                orderedBefore);
            const auto last = std::upper_bound(first, begin + static_cast<std::ptrdiff_t>(c[g].to),
                                               pivot, orderedBefore);
            c[g].below = static_cast<std::size_t>(first - begin);
            c[g].through = static_cast<std::size_t>(last - begin);
            below += c[g].below - c[g].from;
            equal += c[g].through - c[g].below;
        }
        if (k < below) {
            for (Candidates& x : c)
                x.to = x.below;
        } else if (k < below + equal) {
            return pivot;
        } else {
            k -= below + equal;
            for (Candidates& x : c)
                x.from = x.through;
        }
    }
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
