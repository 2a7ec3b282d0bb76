#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "calibration/calibration_rounding.h"

namespace {

struct Case {
    const char* name;
    std::int32_t whole;
    double exact;
    double miss;  // by hand: (whole - exact) / exact
    bool warns;
};

class Rounding : public ::testing::TestWithParam<Case> {};

TEST_P(Rounding, MissAndWarning) {
    const Case& c = GetParam();
    const CalibrationRounding r = calibrationRounding(c.whole, c.exact);
    EXPECT_EQ(r.whole, c.whole);
    EXPECT_NEAR(r.miss, c.miss, 1e-6);
    EXPECT_EQ(r.warns, c.warns);
}

INSTANTIATE_TEST_SUITE_P(
    Calibrations, Rounding,
    ::testing::Values(
        // A Standard of 4 px/mm whose references averaged 4.39 px/mm of their view.
        Case{"StandardInAReducedView", 4, 4.39, -0.0888383, true},
        // "Flatbed 300 dpi;12": 300 / 25.4 = 11.811024 px/mm.
        Case{"Flatbed300", 12, 11.811024, 0.0160000, true},
        Case{"Flatbed600", 24, 23.622047, 0.0160000, true},
        // 1200 dpi = 47.244094 px/mm: 47 misses by 0.52 %, just over.
        Case{"Flatbed1200", 47, 47.244094, -0.0051667, true},
        // 2400 dpi = 94.488189: 94 misses by 0.52 %.
        Case{"Flatbed2400", 94, 94.488189, -0.0051667, true},
        // Either side of 0.5 %: 199 against 200 misses by 1/199, 199.01 by 0.99/199.01.
        Case{"JustOverBelow", 200, 199, 0.0050251, true},
        Case{"JustUnderBelow", 200, 199.01, 0.0049746, false},
        Case{"JustOverAbove", 200, 201.01, -0.0050246, true},
        Case{"JustUnderAbove", 200, 201, -0.0049751, false}, Case{"Exact", 12, 12, 0, false},
        Case{"Microscope", 350, 350.9, -0.0025648, false}, Case{"NoScale", 12, 0, 0, false},
        Case{"NegativeScale", 12, -3, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Rounding, NotANumberSaysNothing) {
    const CalibrationRounding r = calibrationRounding(12, std::numeric_limits<double>::quiet_NaN());
    EXPECT_FALSE(r.warns);
    EXPECT_EQ(r.miss, 0);
}

}  // namespace
