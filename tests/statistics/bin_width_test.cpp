// Bin widths: the 1-2-5 steps, the quartiles, the automatic width in each of its cases, and a
// typed width.

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "statistics/bin_width.h"
#include "tests/support/printers.h"

namespace {

struct StepCase {
    const char* name;
    double width;
    double nearest;
    double next;
};

class Steps : public ::testing::TestWithParam<StepCase> {};

TEST_P(Steps, NearestAndNext) {
    const StepCase& c = GetParam();
    EXPECT_EQ(nearestStep125(c.width), c.nearest) << c.width;
    EXPECT_EQ(nextStep125(c.width), c.next) << c.width;
}

// The borders between the nearest steps lie at sqrt(2) = 1.414, sqrt(10) = 3.162 and
// sqrt(50) = 7.071 times the power of ten.
INSTANTIATE_TEST_SUITE_P(
    Widths, Steps,
    ::testing::Values(
        StepCase{"One", 1, 1, 2}, StepCase{"BelowRootTwo", 1.41, 1, 2},
        StepCase{"AboveRootTwo", 1.42, 2, 2}, StepCase{"Two", 2, 2, 5}, StepCase{"Three", 3, 2, 5},
        StepCase{"BelowRootTen", 3.16, 2, 5}, StepCase{"AboveRootTen", 3.17, 5, 5},
        StepCase{"Five", 5, 5, 10}, StepCase{"Seven", 7, 5, 10},
        StepCase{"AboveRootFifty", 7.08, 10, 10}, StepCase{"Hundredths", 0.0142, 0.02, 0.02},
        StepCase{"Tenths", 0.3, 0.2, 0.5}, StepCase{"JustBelowOne", 0.999, 1, 1},
        StepCase{"Hundreds", 150, 200, 200}, StepCase{"Tens", 45, 50, 50},
        StepCase{"Thousand", 1000, 1000, 2000},
        // The steps end at the powers of ten a double holds as normal numbers,
        // 1e-307 to 1e308: below, a width counts as the least; past the largest the
        // next step is infinite.
        StepCase{"LeastStep", 1e-307, 1e-307, 2e-307},
        StepCase{"BelowTheLeast", 1e-310, 1e-307, 2e-307}, StepCase{"Zero", 0, 1e-307, 2e-307},
        StepCase{"BelowTheLargest", 6e307, 5e307, 1e308},
        StepCase{"LargestStep", 1e308, 1e308, std::numeric_limits<double>::infinity()},
        StepCase{"Infinite", std::numeric_limits<double>::infinity(),
                 std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Quantile, InterpolatesBetweenTheSortedValues) {
    const std::vector<double> v{1, 2, 3, 4};
    EXPECT_DOUBLE_EQ(quantile(v, 0.25), 1.75);  // position 0.75
    EXPECT_DOUBLE_EQ(quantile(v, 0.5), 2.5);    // position 1.5
    EXPECT_DOUBLE_EQ(quantile(v, 0.75), 3.25);  // position 2.25
    EXPECT_EQ(quantile(v, 0), 1);
    EXPECT_EQ(quantile(v, 1), 4);
    const std::vector<double> one{5};
    EXPECT_EQ(quantile(one, 0.25), 5);
    EXPECT_EQ(quantile(one, 0.75), 5);
}

struct AutomaticCase {
    const char* name;
    std::vector<double> sorted;
    std::optional<double> width;
};

class Automatic : public ::testing::TestWithParam<AutomaticCase> {};

TEST_P(Automatic, Width) {
    EXPECT_EQ(automaticBinWidth(GetParam().sorted), GetParam().width);
}

std::vector<double> range(int from, int to) {
    std::vector<double> v;
    for (int i = from; i <= to; ++i)
        v.push_back(i);
    return v;
}

INSTANTIATE_TEST_SUITE_P(
    Samples, Automatic,
    ::testing::Values(AutomaticCase{"NoValues", {}, std::nullopt},
                      // One value and equal values: one bin of one unit.
                      AutomaticCase{"OneValue", {12.5}, 1}, AutomaticCase{"AllEqual", {3, 3, 3}, 1},
                      // 1 .. 8: quartiles 2.75 and 6.25, 2 x 3.5 / cbrt(8) = 3.5, nearest step 5.
                      AutomaticCase{"FreedmanDiaconis", range(1, 8), 5},
                      // 0 .. 26: quartiles 6.5 and 19.5, 2 x 13 / 3 = 8.67, nearest step 10.
                      AutomaticCase{"FreedmanDiaconisTens", range(0, 26), 10},
                      // Sizes 0.10 .. 0.24 in steps of 0.02: quartiles 0.135 and 0.205, 2 x 0.07 /
                      // 2 = 0.07, below sqrt(50) / 100: 0.05.
                      AutomaticCase{"FreedmanDiaconisHundredths",
                                    {0.10, 0.12, 0.14, 0.16, 0.18, 0.20, 0.22, 0.24},
                                    0.05},
                      // Quartiles 1 and 1: the range 4 over ceil(log2 5) + 1 = 4 bins, 1.
                      AutomaticCase{"NoInterquartileRange", {1, 1, 1, 1, 5}, 1},
                      // Quartiles 2 and 2: the range 8 over ceil(log2 8) + 1 = 4 bins, 2.
                      AutomaticCase{"NoInterquartileRangeEight", {2, 2, 2, 2, 2, 2, 2, 10}, 2},
                      // Quartiles 1 and 1: the range 5 over ceil(log2 5) + 1 = 4 bins, 1.25,
                      // nearest step 1 (over 3 bins it would be 1.67, nearest 2).
                      AutomaticCase{"NoInterquartileRangeFive", {1, 1, 1, 1, 6}, 1},
                      // Quartiles 5 and 5: the range 14 over ceil(log2 9) + 1 = 5 bins, 2.8,
                      // nearest 2 (over 4 bins 3.5, nearest 5).
                      AutomaticCase{"NoInterquartileRangeNine", {0, 5, 5, 5, 5, 5, 5, 5, 14}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Automatic, OfGroupsAsOfTheirValuesTogether) {
    // R1 and R2 of the page's test: 87, 120 and 99 pixels, 20 pixels wide (worked out there).
    const std::vector<double> r1{87, 120}, r2{99};
    const std::vector<std::span<const double>> groups{r1, r2};
    EXPECT_EQ(automaticBinWidth(SortedGroups(groups)), 20);
    // The middle half equal across groups: 1, 1 | 1, 1, 6 as {1, 1, 1, 1, 6} above.
    const std::vector<double> a{1, 1}, b{1, 1, 6};
    const std::vector<std::span<const double>> tied{a, b};
    EXPECT_EQ(automaticBinWidth(SortedGroups(tied)), 1);
}

struct TypedCase {
    const char* name;
    const char* text;
    const char* separator;
    std::optional<double> width;
};

class Typed : public ::testing::TestWithParam<TypedCase> {};

TEST_P(Typed, Width) {
    const TypedCase& c = GetParam();
    EXPECT_EQ(parseBinWidth(QString::fromUtf8(c.text), QString::fromUtf8(c.separator)), c.width);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Typed,
    ::testing::Values(
        TypedCase{"Whole", "5", ".", 5}, TypedCase{"Blanks", " 0.5 ", ".", 0.5},
        TypedCase{"Comma", "0,5", ",", 0.5}, TypedCase{"FullStopInACommaLocale", "0.5", ",", 0.5},
        TypedCase{"CommaInAFullStopLocale", "0,5", ".", std::nullopt},
        TypedCase{"NoLeadingDigit", ".5", ".", 0.5}, TypedCase{"NoFraction", "5.", ".", 5},
        TypedCase{"Empty", "", ".", std::nullopt}, TypedCase{"Zero", "0", ".", std::nullopt},
        TypedCase{"Negative", "-1", ".", std::nullopt},
        TypedCase{"Exponent", "1e3", ".", std::nullopt},
        TypedCase{"TwoSeparators", "1.2.3", ".", std::nullopt},
        TypedCase{"Word", "inf", ".", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
