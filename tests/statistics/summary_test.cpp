// The statistics of one group against values worked out by hand.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "statistics/summary.h"

namespace {

struct SummaryCase {
    const char* name;
    std::vector<double> sorted;
    double mean;
    std::optional<double> sd;
    double median;
};

class Summarize : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(Summarize, MatchesTheHandComputation) {
    const SummaryCase& c = GetParam();
    const Summary s = summarize(QStringLiteral("R1"), c.sorted);
    EXPECT_EQ(s.replicate, "R1");
    EXPECT_EQ(s.n, static_cast<int>(c.sorted.size()));
    EXPECT_DOUBLE_EQ(s.mean, c.mean);
    ASSERT_EQ(s.sd.has_value(), c.sd.has_value());
    if (c.sd) {
        EXPECT_DOUBLE_EQ(*s.sd, *c.sd);
    }
    EXPECT_DOUBLE_EQ(s.median, c.median);
    EXPECT_EQ(s.min, c.sorted.front());
    EXPECT_EQ(s.max, c.sorted.back());
}

// Deviations from the mean squared and summed by hand, divided by n - 1.
INSTANTIATE_TEST_SUITE_P(
    Groups, Summarize,
    ::testing::Values(
        // 225 + 25 + 25 + 225 = 500; the median between the middle two, 20 and 30.
        SummaryCase{"FourValues", {10, 20, 30, 40}, 25, std::sqrt(500.0 / 3), 25},
        // One value: no spread to estimate.
        SummaryCase{"OneValue", {7}, 7, std::nullopt, 7},
        // 4 + 1 + 9 = 14 over 2; the middle value.
        SummaryCase{"OddCount", {1, 2, 6}, 3, std::sqrt(7.0), 2},
        // The two middle values tie: their mean is the value. 6.25 + .25 + .25 + 12.25 = 19.
        SummaryCase{"TiedMiddle", {3, 5, 5, 9}, 5.5, std::sqrt(19.0 / 3), 5},
        // Three ties in the middle of five. 16 + 1 + 1 + 1 + 49 = 68.
        SummaryCase{"TiesAroundTheMiddle", {1, 4, 4, 4, 12}, 5, std::sqrt(68.0 / 4), 4},
        SummaryCase{"AllEqual", {4, 4, 4}, 4, 0, 4},
        // Sizes in millimetres: deviations of 0.625 each, 2 x 0.390625 over 1.
        SummaryCase{"TwoDecimalSizes", {1.25, 2.5}, 1.875, std::sqrt(0.78125), 1.875}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Summarize, MeanOfManyEqualSizesIsExact) {
    // 0.1 has no exact binary form: summed plainly, 100 000 of them drift from 10 000, and their
    // mean from 0.1.
    const std::vector<double> sizes(100000, 0.1);
    const Summary s = summarize(QStringLiteral("All"), sizes);
    EXPECT_EQ(s.mean, 0.1);
    EXPECT_EQ(s.sd, 0.0);
}

}  // namespace
