/*
 * Checks how an exact scale is found for a preset that stores pixels per millimetre as a whole
 * number. A parameterised table covers reading a dpi out of the preset's name. The tests after it
 * pass presetStandsFor a name, the stored number and a picture's resolution, then look at whether
 * a scale came back, from which source and how large it is. A dpi divided by 25.4 gives px/mm, and
 * it is accepted when the stored number is that value rounded down or up.
 */
#include <gtest/gtest.h>

#include <optional>

#include "calibration/preset_scale.h"
#include "tests/support/printers.h"

namespace {

struct NameCase {
    const char* name;
    const char* preset;
    // Empty when the name settles on no usable dpi: none given, two that disagree, a zero, or a
    // longer word such as "dpix".
    std::optional<double> dpi;
};

class DpiInName : public ::testing::TestWithParam<NameCase> {};

TEST_P(DpiInName, Read) {
    const NameCase& c = GetParam();
    EXPECT_EQ(dpiInPresetName(QString::fromUtf8(c.preset)), c.dpi);
}

INSTANTIATE_TEST_SUITE_P(
    Names, DpiInName,
    ::testing::Values(NameCase{"Blank", "Flatbed 300 dpi", 300},
                      NameCase{"Joined", "Epson 2400dpi", 2400},
                      NameCase{"HyphenCapitals", "Scan 1200-DPI colour", 1200},
                      NameCase{"Ppi", "Camera 600 ppi", 600},
                      NameCase{"DecimalPoint", "Odd 1270.5 dpi", 1270.5},
                      NameCase{"DecimalComma", "Alt 1270,5 dpi", 1270.5},
                      NameCase{"SameTwice", "300 dpi (300 dpi)", 300},
                      NameCase{"TwoDifferent", "600 dpi from 1200 dpi", std::nullopt},
                      NameCase{"None", "Microscope 4x", std::nullopt},
                      NameCase{"WordAfter", "300 dpix", std::nullopt},
                      NameCase{"Zero", "0 dpi", std::nullopt}, NameCase{"Empty", "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

PictureResolution stating(int dpi) {
    return statedResolution({true, 1, dpi, dpi}, {});
}

TEST(PresetStandsFor, NameDpiWhenItRoundsToTheNumber) {
    const std::optional<PresetScale> s =
        presetStandsFor(QStringLiteral("Flatbed 300 dpi"), 12, PictureResolution{});
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->from, PresetScale::From::Name);
    EXPECT_DOUBLE_EQ(s->dpi, 300);
    EXPECT_NEAR(s->pixelsPerMm, 11.811024, 1e-6);
    // 1200 dpi is 47.24 px/mm: 47 and 48 round it, 46 and 24 do not.
    EXPECT_TRUE(presetStandsFor(QStringLiteral("Flatbed 1200 dpi"), 47, {}).has_value());
    EXPECT_TRUE(presetStandsFor(QStringLiteral("Flatbed 1200 dpi"), 48, {}).has_value());
    EXPECT_FALSE(presetStandsFor(QStringLiteral("Flatbed 1200 dpi"), 46, {}).has_value());
    EXPECT_FALSE(presetStandsFor(QStringLiteral("Flatbed 1200 dpi"), 24, {}).has_value());
    // With no dpi in the name and none stated by the picture there is no candidate, whatever the
    // number.
    EXPECT_FALSE(presetStandsFor(QStringLiteral("Microscope 4x"), 350, {}).has_value());
}

TEST(PresetStandsFor, PictureFirstWhenItRoundsToTheNumber) {
    // The scan says 304.8 dpi, 12.000 px/mm: the name's 300 dpi is what the setting was meant to
    // be.
    PictureResolution exact = statedResolution({true, 2, 120, 120}, {});
    // Unit 2 counts dots per centimetre: 120 per cm is 12 per mm. If this resolution were not
    // offered, the checks below would fail for a reason that has nothing to do with the order of
    // the sources.
    ASSERT_TRUE(exact.offered());
    std::optional<PresetScale> s = presetStandsFor(QStringLiteral("Flatbed 300 dpi"), 12, exact);
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->from, PresetScale::From::Picture);
    EXPECT_DOUBLE_EQ(s->pixelsPerMm, 12);
    // A picture of 600 dpi is no rounding of 12: the name's 300 dpi stands.
    s = presetStandsFor(QStringLiteral("Flatbed 300 dpi"), 12, stating(600));
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->from, PresetScale::From::Name);
    // No dpi in the name: the picture's, when it rounds to the number.
    s = presetStandsFor(QStringLiteral("Epson"), 24, stating(600));
    ASSERT_TRUE(s.has_value());
    EXPECT_NEAR(s->pixelsPerMm, 23.622047, 1e-6);
    // 23.622 px/mm rounds to 23 or 24, so 12 finds no support in the picture either.
    EXPECT_FALSE(presetStandsFor(QStringLiteral("Epson"), 12, stating(600)).has_value());
    // A camera's 72 dpi is no resolution to go by.
    EXPECT_FALSE(presetStandsFor(QStringLiteral("Camera"), 3, stating(72)).has_value());
}

}  // namespace
