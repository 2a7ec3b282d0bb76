// The order sizes are kept in, and the radix sort in it, against std::stable_sort of the same
// pairs.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "statistics/value_order.h"

namespace {

// Infinity and the smallest denormal bound the finite magnitudes other than zero, where a key made
// from the bits is most easily off by one.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kDenormal = std::numeric_limits<double>::denorm_min();

TEST(OrderKey, RunsWithTheDoublesNegativeZeroBeforePositive) {
    const std::vector<double> ascending{-kInf, -1e308,    -2.5, -1,  -kDenormal, -0.0,
                                        0.0,   kDenormal, 1,    2.5, 1e308,      kInf};
    // Neighbours are enough, since < on the keys is transitive. The pair -0.0 and 0.0 is the one
    // that plain < on doubles would call equal.
    for (std::size_t i = 1; i < ascending.size(); ++i) {
        EXPECT_LT(orderKey(ascending[i - 1]), orderKey(ascending[i]))
            << ascending[i - 1] << " before " << ascending[i];
        EXPECT_TRUE(orderedBefore(ascending[i - 1], ascending[i]));
        EXPECT_FALSE(orderedBefore(ascending[i], ascending[i - 1]));
    }
    // NaNs at the ends: a positive one after infinity, a negative one before minus infinity.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(orderedBefore(kInf, nan));
    EXPECT_TRUE(orderedBefore(-nan, -kInf));
}

TEST(OrderKey, TurnsBackIntoTheSameBits) {
    for (double v :
         {0.0, -0.0, 1.0, -4.17, 1e-310, -kInf, kInf, std::numeric_limits<double>::quiet_NaN()}) {
        // Compared as bits because == would pass -0.0 for 0.0 and fail a NaN against itself.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(fromOrderKey(orderKey(v))),
                  std::bit_cast<std::uint64_t>(v))
            << v;
        EXPECT_TRUE(sameValue(fromOrderKey(orderKey(v)), v)) << v;
    }
    EXPECT_FALSE(sameValue(0.0, -0.0));
}

struct SortCase {
    const char* name;
    std::vector<ValuePair> pairs;
};

// Pairs of the kinds the sample holds: lengths in pixels with their sizes, sizes with their
// lengths, and values no record has but the order must still hold for.
std::vector<ValuePair> pixelsWithSizes(int n) {
    std::vector<ValuePair> out;
    for (int i = 0; i < n; ++i) {
        // 37 and 700 share no factor, so the lengths run through all of 120 to 819 before they
        // repeat: i = 1 gives 157 with size 6.54, and i = 700 gives 120 again. Equal lengths carry
        // equal sizes, so ties in these pairs cannot show a change of order; the index in the
        // other builders does.
        const int length = 120 + (i * 37) % 700;
        out.push_back({static_cast<double>(length), std::round(length / 24.0 * 100) / 100});
    }
    return out;
}

std::vector<ValuePair> sizesWithIndex(int n) {
    std::vector<ValuePair> out;
    // A fixed seed makes each run sort the same pairs. With 20000 draws from 100000 values ties
    // are to be expected, and the index beside each value shows whether they kept their order.
    std::mt19937 random(7);
    for (int i = 0; i < n; ++i)
        out.push_back({static_cast<double>(random() % 100000) / 100, static_cast<double>(i)});
    return out;
}

std::vector<ValuePair> mixedSigns(int n) {
    std::vector<ValuePair> out;
    std::mt19937_64 random(11);
    for (int i = 0; i < n; ++i) {
        // Whole numbers from 0 to 999 times a power of two up to 2^39, so the keys differ in
        // exponent as well as in mantissa. A drawn 0 can become -0.0 on the next line.
        const double magnitude = std::ldexp(static_cast<double>(random() % 1000), random() % 40);
        out.push_back({(random() & 1) != 0 ? -magnitude : magnitude, static_cast<double>(i)});
    }
    // Added last and numbered below zero, so that they cannot be mistaken for a drawn pair, whose
    // number is its index. Among equal values they must also come out last.
    out.push_back({-0.0, -1});
    out.push_back({0.0, -2});
    out.push_back({kInf, -3});
    out.push_back({-kInf, -4});
    out.push_back({kDenormal, -5});
    return out;
}

class SortByValue : public ::testing::TestWithParam<SortCase> {};

TEST_P(SortByValue, AsAStableSortInTheSameOrder) {
    std::vector<ValuePair> sorted = GetParam().pairs;
    std::vector<ValuePair> expected = sorted;
    // Compares the values alone: pairs with equal values keep their input order, which the check
    // of the other member below then demands of sortByValue too.
    std::stable_sort(expected.begin(), expected.end(), [](const ValuePair& a, const ValuePair& b) {
        return orderedBefore(a.value, b.value);
    });
    // Starts empty, so sortByValue has to cope with a scratch that has no room yet, and the result
    // must end up in the first argument.
    std::vector<ValuePair> scratch;
    sortByValue(sorted, scratch);
    ASSERT_EQ(sorted.size(), expected.size());
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        // sameValue tells -0.0 from 0.0, so zeros in the wrong order fail here. ASSERT stops at
        // the first wrong pair instead of reporting thousands.
        ASSERT_TRUE(sameValue(sorted[i].value, expected[i].value)) << "at " << i;
        ASSERT_TRUE(sameValue(sorted[i].other, expected[i].other)) << "at " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Pairs, SortByValue,
                         ::testing::Values(SortCase{"Empty", {}}, SortCase{"One", {{4.17, 100}}},
                                           // Below the radix sort's least count, and far above it.
                                           SortCase{"FewPixels", pixelsWithSizes(100)},
                                           SortCase{"ManyPixels", pixelsWithSizes(20000)},
                                           SortCase{"ManySizes", sizesWithIndex(20000)},
                                           SortCase{"MixedSigns", mixedSigns(5000)}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
