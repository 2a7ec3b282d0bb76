#pragma once
// The order the statistics keep sizes in: ascending, every double in one total order (-0 before
// +0, NaNs at the ends), so that sorting, searching and comparing agree for any value a record
// may hold. And a radix sort in that order: a few linear passes over the bytes of the values,
// where a comparison sort takes log2 n of them.

#include <bit>
#include <cstdint>
#include <vector>

// The value as an unsigned key whose order is the total order of the doubles: negative values run
// backwards in their bits, so all of them are flipped; positive ones come above them.
inline std::uint64_t orderKey(double value) {
    constexpr std::uint64_t sign = std::uint64_t(1) << 63;
    const auto bits = std::bit_cast<std::uint64_t>(value);
    return (bits & sign) != 0 ? ~bits : bits | sign;
}
// The double whose key is `key`.
inline double fromOrderKey(std::uint64_t key) {
    constexpr std::uint64_t sign = std::uint64_t(1) << 63;
    return std::bit_cast<double>((key & sign) != 0 ? key & ~sign : ~key);
}

// a before b in that order.
inline bool orderedBefore(double a, double b) {
    return orderKey(a) < orderKey(b);
}
// The same value, bit for bit (a NaN is its own equal).
inline bool sameValue(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// A size with its other reading: the size in millimetres beside the length in pixels, or the
// other way round.
struct ValuePair {
    double value;
    double other;
};

// `pairs` ascending by value, stably (equal values keep their order). `scratch` is working space,
// kept by the caller so that its memory is reused.
void sortByValue(std::vector<ValuePair>& pairs, std::vector<ValuePair>& scratch);
