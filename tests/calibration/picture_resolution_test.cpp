/*
 * Checks, without any file, how statedResolution weighs a JPEG's JFIF density against an optional
 * EXIF resolution and comes to one verdict, source and scale. The table starts with one header
 * alone and ends with both together: an offered statement beats one that is not, and JFIF wins
 * where both are offered. A separate test holds the unit conversions and the two scales of a
 * result against each other.
 */
#include <gtest/gtest.h>

#include <optional>

#include "calibration/picture_resolution.h"
#include "tests/support/printers.h"

namespace {

using Verdict = PictureResolution::Verdict;
using Source = PictureResolution::Source;

// Unit codes are JFIF's: 0 for a bare aspect ratio, 1 for inches, 2 for centimetres. They are one
// lower than EXIF's for the same unit, so the two must not be mixed up.
JpegDensity jfif(int unit, int x, int y) {
    return {true, unit, x, y};
}
// Unit codes are EXIF's: 1 for none, 2 for inches, 3 for centimetres. With stated false the unit
// tag counts as absent, though a unit is still passed.
ExifResolution exif(double x, double y, int unit, bool stated = true) {
    return {x, y, unit, stated};
}

struct Case {
    const char* name;
    JpegDensity density;
    std::optional<ExifResolution> exif;
    Verdict verdict;
    Source source;
    // 0 without a unit. Unequal densities use the horizontal one, whether smaller or larger: 300 x
    // 600 and 300 x 150 both give 300 / 25.4.
    double pixelsPerMm;  // by hand: dpi / 25.4, dots per cm / 10
};

class StatedResolution : public ::testing::TestWithParam<Case> {};

TEST_P(StatedResolution, VerdictSourceAndScale) {
    const Case& c = GetParam();
    const PictureResolution r = statedResolution(c.density, c.exif);
    EXPECT_EQ(r.verdict, c.verdict);
    EXPECT_EQ(r.source, c.source);
    // A verdict such as Default or Unequal may come with a scale above 0, so a non-zero scale does
    // not mean that it is offered.
    EXPECT_EQ(r.offered(), c.verdict == Verdict::Offered);
    // The tolerance is absolute. At ExifAbsurd's 4e9 / 25.4, about 1.6e8, neighbouring doubles lie
    // some 3e-8 apart, so that case passes only on an exact match, and reordered arithmetic could
    // break it.
    EXPECT_NEAR(r.pixelsPerMm(), c.pixelsPerMm, 1e-9);
}

// Defaults are matched within 1.5 %: 70.92 to 73.08 dpi around 72 and 94.56 to 97.44 around 96. So
// 28 per cm (71.12 dpi) is a default while 70 dpi is offered.
INSTANTIATE_TEST_SUITE_P(
    Headers, StatedResolution,
    ::testing::Values(
        Case{"JfifInch2400",
             jfif(1, 2400, 2400),
             {},
             Verdict::Offered,
             Source::Jfif,
             94.48818897637795},
        Case{"JfifInch300",
             jfif(1, 300, 300),
             {},
             Verdict::Offered,
             Source::Jfif,
             11.811023622047244},
        Case{"JfifCentimetre", jfif(2, 118, 118), {}, Verdict::Offered, Source::Jfif, 11.8},
        Case{"NoMarkers", {}, {}, Verdict::NotStated, Source::None, 0},
        // libjpeg's own default, 1:1 without a unit, says nothing at all.
        Case{"JfifAspectOneToOne", jfif(0, 1, 1), {}, Verdict::NotStated, Source::None, 0},
        Case{"JfifAspectOnly", jfif(0, 300, 300), {}, Verdict::NotStated, Source::None, 0},
        Case{"JfifUnequalAspect", jfif(0, 2, 1), {}, Verdict::NoUnit, Source::Jfif, 0},
        Case{"JfifDefault72", jfif(1, 72, 72), {}, Verdict::Default, Source::Jfif, 72 / 25.4},
        Case{"JfifDefault96", jfif(1, 96, 96), {}, Verdict::Default, Source::Jfif, 96 / 25.4},
        // 72 and 96 dpi in whole dots per cm: 71.12 and 96.52 dpi.
        Case{"JfifDefault28PerCm", jfif(2, 28, 28), {}, Verdict::Default, Source::Jfif, 2.8},
        Case{"JfifDefault38PerCm", jfif(2, 38, 38), {}, Verdict::Default, Source::Jfif, 3.8},
        // Just outside 1.5 % of 72 and 96: real resolutions.
        Case{"Jfif70", jfif(1, 70, 70), {}, Verdict::Offered, Source::Jfif, 70 / 25.4},
        Case{"Jfif98", jfif(1, 98, 98), {}, Verdict::Offered, Source::Jfif, 98 / 25.4},
        Case{"JfifUnequal", jfif(1, 300, 600), {}, Verdict::Unequal, Source::Jfif, 300 / 25.4},
        Case{"JfifZero", jfif(1, 0, 0), {}, Verdict::OutOfRange, Source::Jfif, 0},
        Case{"JfifNine", jfif(1, 9, 9), {}, Verdict::OutOfRange, Source::Jfif, 9 / 25.4},
        Case{
            "ExifInch", {}, exif(2400, 2400, 2), Verdict::Offered, Source::Exif, 94.48818897637795},
        Case{"ExifCentimetre", {}, exif(118.11, 118.11, 3), Verdict::Offered, Source::Exif, 11.811},
        // EXIF defines inches where the unit tag is absent.
        Case{"ExifUnitAbsent",
             {},
             exif(600, 600, 2, false),
             Verdict::Offered,
             Source::Exif,
             600 / 25.4},
        Case{"ExifNoUnit", {}, exif(300, 300, 1), Verdict::NoUnit, Source::Exif, 0},
        Case{"ExifCameraDefault", {}, exif(72, 72, 2), Verdict::Default, Source::Exif, 72 / 25.4},
        Case{"ExifAbsurd", {}, exif(4e9, 4e9, 2), Verdict::OutOfRange, Source::Exif, 4e9 / 25.4},
        // libjpeg's 1:1 beside a scanner's EXIF, as many scans are written: the EXIF one.
        Case{"JfifNothingExifScan", jfif(0, 1, 1), exif(1200, 1200, 2), Verdict::Offered,
             Source::Exif, 1200 / 25.4},
        Case{"JfifDefaultExifScan", jfif(1, 72, 72), exif(1200, 1200, 2), Verdict::Offered,
             Source::Exif, 1200 / 25.4},
        Case{"JfifScanExifDefault", jfif(1, 600, 600), exif(72, 72, 2), Verdict::Offered,
             Source::Jfif, 600 / 25.4},
        // Two real statements that differ: the JFIF one, written with these pixels.
        Case{"BothStatedJfifFirst", jfif(1, 600, 600), exif(1200, 1200, 2), Verdict::Offered,
             Source::Jfif, 600 / 25.4},
        // Neither offered: the verdict that says most, the JFIF one first.
        Case{"JfifDefaultExifNone", jfif(1, 96, 96), {}, Verdict::Default, Source::Jfif, 96 / 25.4},
        Case{"JfifNothingExifNoUnit", jfif(0, 1, 1), exif(300, 300, 1), Verdict::NoUnit,
             Source::Exif, 0},
        Case{"JfifUnequalExifDefault", jfif(1, 300, 150), exif(72, 72, 2), Verdict::Unequal,
             Source::Jfif, 300 / 25.4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ResolutionUnits, PixelsPerMillimetre) {
    // 25.4 mm to the inch, 10 to the centimetre.
    EXPECT_DOUBLE_EQ(pixelsPerMmFromDpi(2400), 94.48818897637795);
    EXPECT_DOUBLE_EQ(pixelsPerMmFromDpi(254), 10);
    EXPECT_DOUBLE_EQ(pixelsPerMmFromDotsPerCm(118), 11.8);
    // 100 dots per cm is 254 dpi and 10 pixels per mm, so both accessors can be checked against
    // round numbers from a density not given in inches.
    const PictureResolution perCm = statedResolution(jfif(2, 100, 100), {});
    EXPECT_DOUBLE_EQ(perCm.dpi(), 254);
    EXPECT_DOUBLE_EQ(perCm.pixelsPerMm(), 10);
}

}  // namespace
