// The histogram's bins: which bin a value falls in, the counts per group, and the widening when
// a width would give too many bins.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "statistics/histogram.h"

namespace {

struct BinCase {
    const char* name;
    double value;
    double width;
    std::int64_t bin;
};

class Bins : public ::testing::TestWithParam<BinCase> {};

TEST_P(Bins, Index) {
    EXPECT_EQ(binIndex(GetParam().value, GetParam().width), GetParam().bin);
}

INSTANTIATE_TEST_SUITE_P(
    Values, Bins,
    ::testing::Values(
        // 0.3 / 0.1 and 0.7 / 0.1 compute to just below 3 and 7: the value as written counts.
        BinCase{"OnAnEdgeAsWritten", 0.3, 0.1, 3}, BinCase{"SevenTenths", 0.7, 0.1, 7},
        BinCase{"JustBelowAnEdge", 0.29, 0.1, 2}, BinCase{"InsideABin", 12.5, 1, 12},
        BinCase{"OnAnEdge", 1.0, 0.2, 5}, BinCase{"Pixels", 250, 20, 12},
        BinCase{"Pixels2", 259, 20, 12}, BinCase{"Negative", -0.5, 1, -1},
        BinCase{"Zero", 0, 5, 0}),
    [](const auto& info) { return std::string(info.param.name); });

using Groups = std::vector<std::span<const double>>;

TEST(MakeHistogram, CountsEachGroupPerBin) {
    const std::vector<double> a{1, 2, 2, 7};
    const std::vector<double> b{3, 9.99};
    const Groups groups{a, b};
    const Histogram h = makeHistogram(groups, 2, 100);
    // Bins [0, 2), [2, 4), [4, 6), [6, 8), [8, 10).
    EXPECT_EQ(h.width, 2);
    EXPECT_FALSE(h.widened);
    EXPECT_EQ(h.first, 0);
    ASSERT_EQ(h.bins, 5);
    EXPECT_EQ(h.edge(0), 0);
    EXPECT_EQ(h.edge(4), 8);
    EXPECT_EQ(h.counts[0], (std::vector<int>{1, 2, 0, 1, 0}));
    EXPECT_EQ(h.counts[1], (std::vector<int>{0, 1, 0, 0, 1}));
}

TEST(MakeHistogram, StartsAtTheBinOfTheSmallestValue) {
    const std::vector<double> sizes{12.3, 12.5, 14.01};
    const Groups groups{sizes};
    const Histogram h = makeHistogram(groups, 1, 100);
    EXPECT_EQ(h.first, 12);
    ASSERT_EQ(h.bins, 3);
    EXPECT_EQ(h.edge(0), 12);
    EXPECT_EQ(h.counts[0], (std::vector<int>{2, 0, 1}));
}

TEST(MakeHistogram, ASingleValueHasOneBin) {
    const std::vector<double> one{12.5};
    const std::vector<double> none;
    const Groups groups{none, one};
    const Histogram h = makeHistogram(groups, 1, 100);
    EXPECT_EQ(h.first, 12);
    ASSERT_EQ(h.bins, 1);
    EXPECT_EQ(h.counts[0], (std::vector<int>{0}));
    EXPECT_EQ(h.counts[1], (std::vector<int>{1}));
}

TEST(MakeHistogram, TooManyBinsAreMergedIntoRoundWiderOnes) {
    const std::vector<double> v{0, 42, 99};
    const Groups groups{v};
    // At 1: 100 bins; at 2: 50; at 5: 20; at 10: 10.
    const Histogram h = makeHistogram(groups, 1, 10);
    EXPECT_EQ(h.width, 10);
    EXPECT_TRUE(h.widened);
    EXPECT_EQ(h.first, 0);
    ASSERT_EQ(h.bins, 10);
    EXPECT_EQ(h.counts[0], (std::vector<int>{1, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
    // Exactly at the limit, nothing is merged.
    const Histogram atLimit = makeHistogram(groups, 10, 10);
    EXPECT_EQ(atLimit.width, 10);
    EXPECT_FALSE(atLimit.widened);
}

TEST(MakeHistogram, ATinyTypedWidthStillEnds) {
    const std::vector<double> v{0, 1e9};
    const Groups groups{v};
    const Histogram h = makeHistogram(groups, 1e-12, 100);
    EXPECT_TRUE(h.widened);
    EXPECT_LE(h.bins, 100);
    // At 1e7, 101 bins; at 2e7, 51.
    EXPECT_EQ(h.width, 2e7);
    EXPECT_EQ(h.bins, 51);
    EXPECT_EQ(h.counts[0].front() + h.counts[0].back(), 2);
}

TEST(MakeHistogram, NoValuesNoBins) {
    const std::vector<double> none;
    const Groups groups{none, none};
    const Histogram h = makeHistogram(groups, 1, 100);
    EXPECT_EQ(h.bins, 0);
    ASSERT_EQ(h.counts.size(), 2u);
    EXPECT_TRUE(h.counts[0].empty());
}

// What cannot be drawn: a width too fine to widen by 1-2-5 steps (the typed 0. and 320 zeros and 1
// was taken and drawn as bars of NaN to infinity), bins too fine for the values' magnitude to
// count exactly, values that are not finite. And what can, close to those limits.
struct DrawableCase {
    const char* name;
    std::vector<double> values;
    double width;
    bool drawable;
    double drawnWidth;  // when drawable
    int bins;
};

class Drawable : public ::testing::TestWithParam<DrawableCase> {};

TEST_P(Drawable, OrNot) {
    const DrawableCase& c = GetParam();
    const Groups groups{c.values};
    const Histogram h = makeHistogram(groups, c.width, 100);
    ASSERT_EQ(h.drawable, c.drawable);
    if (!c.drawable) {
        EXPECT_EQ(h.bins, 0);
        return;
    }
    EXPECT_EQ(h.width, c.drawnWidth);
    EXPECT_EQ(h.bins, c.bins);
    int counted = 0;
    for (int n : h.counts[0])
        counted += n;
    EXPECT_EQ(counted, static_cast<int>(c.values.size()));
}

constexpr double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Widths, Drawable,
    ::testing::Values(
        DrawableCase{"BelowTheLeastStep", {87, 99, 120}, 1e-310, false, 0, 0},
        DrawableCase{"ZeroWidth", {87, 99, 120}, 0, false, 0, 0},
        DrawableCase{"InfiniteWidth", {87, 99, 120}, kInf, false, 0, 0},
        // From the least step, widened through 2e-307, 5e-307 ... to 0.5: bins 174 to 240 (at
        // 0.2, 435 to 600 would be 166).
        DrawableCase{"LeastStepWidened", {87, 99, 120}, 1e-307, true, 0.5, 67},
        // One value, so one bin at once, but 1e21 widths from 0: no bin index counts that far.
        DrawableCase{"TooFineForTheMagnitude", {1e9}, 1e-12, false, 0, 0},
        DrawableCase{"FineButCountable", {1e3}, 1e-12, true, 1e-12, 1},
        // A width past every value: one bin from 0 to it.
        DrawableCase{"Huge", {87, 120}, 1e308, true, 1e308, 1},
        DrawableCase{"LargestDouble",
                     {87, 120},
                     std::numeric_limits<double>::max(),
                     true,
                     std::numeric_limits<double>::max(),
                     1},
        // -1.7e308 to 1.7e308 at 1: widened to 5e306, bins -34 to 34.
        DrawableCase{"WholeRangeOfTheDoubles", {-1.7e308, 1.7e308}, 1, true, 5e306, 69},
        DrawableCase{"InfiniteValue", {1, kInf}, 1, false, 0, 0},
        DrawableCase{"NotANumber", {1, std::numeric_limits<double>::quiet_NaN()}, 1, false, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
