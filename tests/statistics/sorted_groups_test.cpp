// Groups read as one sequence: every position and quantile against the groups merged and sorted.

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "statistics/sorted_groups.h"

namespace {

// Each group must be ascending already: the fixture merges and sorts a copy for the expected
// values but hands the groups over as they stand.
struct GroupsCase {
    const char* name;
    std::vector<std::vector<double>> groups;  // each ascending
};

class ReadAsOne : public ::testing::TestWithParam<GroupsCase> {
protected:
    // The spans point into the test parameter, which outlives the test body, so no values are
    // copied. An empty group stays in the list as an empty span.
    std::vector<std::span<const double>> spans() const {
        std::vector<std::span<const double>> out;
        for (const std::vector<double>& g : GetParam().groups)
            out.emplace_back(g);
        return out;
    }
    std::vector<double> merged() const {
        std::vector<double> all;
        for (const std::vector<double>& g : GetParam().groups)
            all.insert(all.end(), g.begin(), g.end());
        // Interleaved merges to 1 to 12, so position k must hold k + 1. TiesAcrossGroups merges to
        // 1, four 2s and four 5s: position 4 is the last 2, position 5 the first 5.
        std::sort(all.begin(), all.end());
        return all;
    }
};

TEST_P(ReadAsOne, EveryPosition) {
    const std::vector<std::span<const double>> groups = spans();
    const std::vector<double> all = merged();
    // Asserted before the loop, so that no position beyond the groups' own count is asked for.
    ASSERT_EQ(valueCount(groups), all.size());
    for (std::size_t k = 0; k < all.size(); ++k)
        EXPECT_EQ(nthValue(groups, k), all[k]) << "position " << k;
}

TEST_P(ReadAsOne, Quantiles) {
    const std::vector<std::span<const double>> groups = spans();
    const std::vector<double> all = merged();
    // Named because the span of groups below needs its address. Both sides call quantile, so the
    // test compares the split into groups, not the formula.
    const std::span<const double> one(all);
    for (double p : {0.0, 0.25, 0.5, 0.75, 1.0, 0.1})
        EXPECT_EQ(quantile(groups, p), quantile(std::span(&one, 1), p)) << p;
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ReadAsOne,
    ::testing::Values(GroupsCase{"OneGroup", {{1, 2, 3, 10}}},
                      GroupsCase{"Interleaved", {{1, 4, 7, 10}, {2, 5, 8}, {3, 6, 9, 11, 12}}},
                      // Equal values across groups, an empty group among them.
                      GroupsCase{"TiesAcrossGroups", {{2, 2, 5}, {}, {2, 5, 5, 5}, {1, 2}}},
                      GroupsCase{"ApartGroups", {{100.25, 100.5}, {0.01, 0.02, 0.03}}},
                      GroupsCase{"NegativeAndZero", {{-3, -1, 0}, {-2, 0, 4}}},
                      GroupsCase{"OneValueEach", {{7}, {3}, {5}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
