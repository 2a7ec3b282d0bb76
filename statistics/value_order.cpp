#include "statistics/value_order.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace {

// Below this many a comparison sort is cheaper than the passes' bucket tables.
constexpr std::size_t kLeastForRadix = 256;

}  // namespace

void sortByValue(std::vector<ValuePair>& pairs, std::vector<ValuePair>& scratch) {
    const std::size_t n = pairs.size();
    if (n < kLeastForRadix) {
        std::stable_sort(pairs.begin(), pairs.end(), [](const ValuePair& a, const ValuePair& b) {
            return orderedBefore(a.value, b.value);
        });
        return;
    }
    // One pass counts every byte of every key; a byte that is the same in all of them (the high
    // bytes of sizes of one order of magnitude, the low ones of whole pixels) needs no pass.
    std::array<std::array<std::size_t, 256>, 8> counts{};
    for (const ValuePair& p : pairs) {
        const std::uint64_t key = orderKey(p.value);
        for (std::size_t d = 0; d < 8; ++d)
            ++counts[d][(key >> (8 * d)) & 0xff];
    }
    scratch.resize(n);
    ValuePair* from = pairs.data();
    ValuePair* to = scratch.data();
    for (std::size_t d = 0; d < 8; ++d) {
        std::array<std::size_t, 256>& c = counts[d];
        if (std::find(c.begin(), c.end(), n) != c.end())
            continue;
        std::size_t start = 0;
        for (std::size_t& bucket : c) {
            const std::size_t size = bucket;
            bucket = start;
            start += size;
        }
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint64_t key = orderKey(from[i].value);
            to[c[(key >> (8 * d)) & 0xff]++] = from[i];
        }
        std::swap(from, to);
    }
    if (from != pairs.data())
        pairs.swap(scratch);
}
