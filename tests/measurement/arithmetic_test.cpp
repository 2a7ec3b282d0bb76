#include <gtest/gtest.h>

#include <cmath>

#include "measurement/arithmetic.h"
#include "measurement/tanimal.h"
#include "platform/error.h"
#include "tests/support/printers.h"

namespace {

struct SegmentCase {
    int dx, dy, expected;
};

class SegmentLength : public ::testing::TestWithParam<SegmentCase> {};

TEST_P(SegmentLength, AddsWholePixels) {
    const SegmentCase& c = GetParam();
    EXPECT_EQ(segmentLength(c.dx, c.dy), c.expected) << c.dx << " x " << c.dy;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SegmentLength,
    ::testing::Values(SegmentCase{3, 4, 5}, SegmentCase{-3, -4, 5}, SegmentCase{1, 1, 1},
                      SegmentCase{0, 15, 15}, SegmentCase{-15, 0, 15}, SegmentCase{0, 0, 0},
                      SegmentCase{2, 3, 3},  // 3.605...
                      // dx^2 = 18966025 rounds to 18966024 in single precision: one short.
                      SegmentCase{4355, 132, 4356}, SegmentCase{-4355, 132, 4356},
                      // dy^2 is not rounded: the exact 4357.
                      SegmentCase{132, 4355, 4357},
                      // Up to 4096 the integer part of the exact distance.
                      SegmentCase{4096, 4095, 5791}, SegmentCase{1000, 1000, 1414}),
    [](const auto& info) {
        const auto n = [](int v) { return (v < 0 ? "m" : "") + std::to_string(std::abs(v)); };
        return n(info.param.dx) + "x" + n(info.param.dy);
    });

TEST(SegmentLengthExhaustive, EqualsExactIntegerPartUpTo4096) {
    // Every |dx| up to 4096 against a sweep of dy: the rounding of dx^2 never shows there.
    for (int dx = 1; dx <= 4096; dx += 7) {
        for (int dy = 1; dy <= 5000; dy += 13) {
            const long long sq = 1LL * dx * dx + 1LL * dy * dy;
            long long r = static_cast<long long>(std::sqrt(static_cast<double>(sq)));
            while (r * r > sq)
                --r;
            while ((r + 1) * (r + 1) <= sq)
                ++r;
            ASSERT_EQ(segmentLength(dx, dy), r) << dx << " x " << dy;
        }
    }
}

struct SizeCase {
    int pixels, pixelsPerMm;
    double expected;
};

class SizeInMm : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SizeInMm, RoundsToHundredthsTiesToEven) {
    const SizeCase& c = GetParam();
    EXPECT_EQ(sizeInMm(c.pixels, c.pixelsPerMm), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, SizeInMm,
                         ::testing::Values(SizeCase{1, 8, 0.12},    // 12.5 hundredths -> 12
                                           SizeCase{3, 8, 0.38},    // 37.5 -> 38
                                           SizeCase{100, 8, 12.5},  // exact
                                           SizeCase{50, 12, 4.17}, SizeCase{0, 12, 0},
                                           SizeCase{120, 1, 120}, SizeCase{-10, 3, -3.33},
                                           SizeCase{7, -2, -3.5}, SizeCase{1, 3, 0.33}),
                         [](const auto& info) {
                             const auto n = [](int v) {
                                 return (v < 0 ? "m" : "") + std::to_string(std::abs(v));
                             };
                             return n(info.param.pixels) + "px_at_" + n(info.param.pixelsPerMm);
                         });

TEST(SizeInMmFailure, ZeroCalibrationRaisesInsteadOfInfinity) {
    try {
        sizeInMm(5, 0);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "Floating point division by zero");
    }
    try {
        sizeInMm(0, 0);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "Invalid floating point operation");
    }
}

// A calibration made at one scale applied to pixels of another: pixels x scaleNow / (pixelsPerMm x
// scaleOfCalibration), to hundredths. Expected values by hand.
struct ScaledSizeCase {
    const char* name;
    int pixels, pixelsPerMm;
    double scaleNow, scaleOfCalibration;
    double expected;
};

class ScaledSizeInMm : public ::testing::TestWithParam<ScaledSizeCase> {};

TEST_P(ScaledSizeInMm, IsThePixelsOfTheScanOverTheCalibrationOfTheScan) {
    const ScaledSizeCase& c = GetParam();
    EXPECT_EQ(sizeInMm(c.pixels, c.pixelsPerMm, c.scaleNow, c.scaleOfCalibration), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScaledSizeInMm,
    ::testing::Values(
        // 50 px of a 2x reduced view are 100 px of the scan: at a preset of 24, 4.1667 mm.
        ScaledSizeCase{"PresetInTheReducedView", 50, 24, 2, 1, 4.17},
        // 21 px/mm measured at full size; 100 / 21 = 4.7619.
        ScaledSizeCase{"FullSizeCalibrationInTheReducedView", 50, 21, 2, 1, 4.76},
        // 11 px/mm in a 2x view are 22 px/mm of the scan; 50 px of a 3x view are 150 of it.
        ScaledSizeCase{"AnotherPictureOfAnotherReduction", 50, 11, 3, 2, 6.82},
        // The other way: 11 px/mm in a 2x view, 50 px at full size: 50 / 22 = 2.2727.
        ScaledSizeCase{"ReducedCalibrationAtFullSize", 50, 11, 1, 2, 2.27},
        // Equal scales are the unscaled formula, ties to even included: 12.5 hundredths -> 12.
        ScaledSizeCase{"EqualScalesTieToEven", 1, 8, 1.001, 1.001, 0.12},
        ScaledSizeCase{"EqualScalesTieToEvenUp", 3, 8, 2.4615384615384617, 2.4615384615384617,
                       0.38},
        ScaledSizeCase{"EqualScalesAtOne", 50, 12, 1, 1, 4.17},
        // 2459 / 8 = 307.375 exactly: 30737.5 hundredths go to the even 30738. Multiplied by
        // 10/3 and divided by it again, the quotient lands an ulp below and would give 307.37.
        ScaledSizeCase{"EqualScalesExactlyAsUnscaled", 2459, 8, 10.0 / 3, 10.0 / 3, 307.38}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScaledSizeInMmFailure, ZeroCalibrationRaisesAtAnyScale) {
    for (const auto& [now, cal] : {std::pair{2.0, 1.0}, std::pair{1.0, 1.0}}) {
        try {
            sizeInMm(5, 0, now, cal);
            FAIL() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), "Floating point division by zero");
        }
        try {
            sizeInMm(0, 0, now, cal);
            FAIL() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), "Invalid floating point operation");
        }
    }
}

std::vector<tanimal> withLengths(std::initializer_list<int> lengths) {
    std::vector<tanimal> out;
    for (int l : lengths) {
        tanimal a;
        a.length = l;
        out.push_back(a);
    }
    return out;
}

TEST(CalibrationFromReferences, MeanRoundedTiesToEven) {
    EXPECT_EQ(calibrationFromReferences(withLengths({10, 11, 11})), 11);  // 10.67
    EXPECT_EQ(calibrationFromReferences(withLengths({0, 10, 11})), 7);    // 7
    EXPECT_EQ(calibrationFromReferences(withLengths({10, 11})), 10);      // 10.5 -> 10
    EXPECT_EQ(calibrationFromReferences(withLengths({11, 12})), 12);      // 11.5 -> 12
    EXPECT_EQ(calibrationFromReferences(withLengths({0, 0, 1})), 0);      // 0.33
}

}  // namespace
