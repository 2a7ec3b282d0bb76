// The words of the exact calibrations, and the warning where the whole number of a Standard or a
// preset misses the scale it stands for by more than 0.5 %: both sides of that line, with the
// expected values worked out by hand from the references clicked and the resolutions stated.

#include <gtest/gtest.h>

#include <functional>

#include "measurement/calibration_words.h"
#include "measurement/measurement.h"
#include "platform/locale_facts.h"
#include "tests/support/printers.h"
#include "tests/support/recording_surface.h"
#include "tests/support/recording_view.h"

namespace {

// A resolution as a scan offers it, the same across and down. The unit defaults to inches, so
// stated(2400) means 2400 dpi.
PictureResolution stated(double x, PictureResolution::Unit unit = PictureResolution::Unit::Inch) {
    return {PictureResolution::Verdict::Offered, PictureResolution::Source::Jfif, unit, x, x};
}

const PictureResolution kNone{};

// A Standard of three references of `lengths` pixels each, clicked in a view at `scale`.
void standard(Measurement& m, std::initializer_list<int> lengths, double scale = 1) {
    RecordingSurface surface;
    RecordingView view;
    // The load puts the series phase at 1, so two clicks make one reference. At phase 0 the first
    // click would complete a record of length 0 and count as a reference, and the averages worked
    // out below would not hold.
    m.pictureLoaded();
    // The scale has to be set before the clicks: the Standard takes over the scale in force when
    // its third reference is complete.
    m.pictureShown(scale);
    m.standardMeasurement();
    int y = 0;
    for (int length : lengths) {
        // Both ends lie on one row, so the reference is exactly `length` pixels long, with no
        // rounding of a diagonal. The next pair starts afresh, so the step of 10 rows enters no
        // length.
        m.Image1MouseDown(0, y, surface, view);
        m.Image1MouseDown(length, y, surface, view);
        y += 10;
    }
    // getstand falls with the third reference. A fatal assertion in a helper leaves just the
    // helper, so the calling case would still go on to its own checks.
    ASSERT_FALSE(m.getstand) << "the calibration is complete";
}

struct WarningCase {
    const char* name;
    std::function<void(Measurement&)> setUp;
    PictureResolution picture;
    const char* text;    // empty: no warning
    const char* detail;  // empty: not checked
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// WarningCase. Without it a failing case would be printed as raw bytes instead of its name.
void PrintTo(const WarningCase& c, std::ostream* os) {
    *os << c.name;
}

class Warning : public ::testing::TestWithParam<WarningCase> {};

TEST_P(Warning, SaysWhatTheWholeNumberCostsAndHowToMendIt) {
    const WarningCase& c = GetParam();
    Measurement m;
    c.setUp(m);
    const RoundingWarning w = roundingWarning(m, c.picture);
    EXPECT_EQ(w.text, QString::fromUtf8(c.text));
    // warns() has to agree with the text: a row with an empty text demands that it be false.
    EXPECT_EQ(w.warns(), *c.text != '\0');
    if (*c.detail) {
        EXPECT_EQ(w.detail, QString::fromUtf8(c.detail));
    }
}

// The lambda at the end names the instances after their rows, which googletest accepts only for
// unique names of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Calibrations, Warning,
    ::testing::Values(
        // References of 66, 66 and 67 pixels average 199 / 3; 66 misses it by 1 / 199 = 0.503 %,
        // and sizes come out 199 / 198 times too large. 67, 67 and 68 average 202 / 3; 67 misses
        // it by 1 / 202 = 0.495 %: no warning.
        WarningCase{"StandardJustPastTheLine",
                    [](Measurement& m) {
                        standard(m, {66, 66, 67});
                    },
                    kNone, "rounded by 0.5 %: calibrate from the ruler",
                    "The Standard's references averaged 66.333 px/mm of the view they were "
                    "measured in; its whole 66 makes every size 0.5 % too large."},
        WarningCase{"StandardJustWithinTheLine",
                    [](Measurement& m) {
                        standard(m, {67, 67, 68});
                    },
                    kNone, "", ""},
        // 4, 4 and 5 average 13 / 3: 4 misses by 1 / 13 = 7.7 %, sizes 13 / 12 - 1 = 8.3 % too
        // large. In a reduced view the scan's own pixels are the first mend.
        WarningCase{"StandardInTheReducedView",
                    [](Measurement& m) {
                        standard(m, {4, 4, 5}, 21.5);
                    },
                    kNone, "rounded by 8 %: calibrate at Full Size, zoomed in, or from the ruler",
                    "The Standard's references averaged 4.333 px/mm of the view they were "
                    "measured in; its whole 4 makes every size 8.3 % too large."},
        WarningCase{"StandardAtFullSizeOfAScanThatStatesItsResolution",
                    [](Measurement& m) {
                        // The same 8.3 % as in the reduced view, but at scale 1 the advice no
                        // longer offers Full Size or zooming in. The scan's 110 dpi, 110 / 25.4 =
                        // 4.331 px/mm, adds its resolution as a second way out.
                        standard(m, {4, 4, 5});
                    },
                    stated(110), "rounded by 8 %: calibrate from the ruler or its resolution", ""},
        WarningCase{"StandardOfWholeReferences",
                    [](Measurement& m) {
                        // Three equal references average to exactly 4, so the whole number loses
                        // nothing. A small number or a reduced view alone gives no warning.
                        standard(m, {4, 4, 4}, 21.5);
                    },
                    kNone, "", ""},
        // 300 / 25.4 = 11.811: 12 misses by 1.6 %, sizes 11.811 / 12 - 1 = -1.575 %.
        WarningCase{
            "PresetByTheDpiInItsName",
            [](Measurement& m) { m.putCalibrationInForce(12, QStringLiteral("Flatbed 300 dpi")); },
            kNone, "rounded by 1.6 %: calibrate from the ruler",
            "The preset's name says 300 dpi = 11.811 px/mm; the preset's 12 makes every "
            "size 1.6 % too small."},
        // 1200 / 25.4 = 47.244: 47 misses by 0.516 %, sizes 0.519 % too large.
        WarningCase{
            "PresetJustPastTheLine",
            [](Measurement& m) { m.putCalibrationInForce(47, QStringLiteral("Flatbed 1200 dpi")); },
            kNone, "rounded by 0.5 %: calibrate from the ruler",
            "The preset's name says 1200 dpi = 47.244 px/mm; the preset's 47 makes every "
            "size 0.5 % too large."},
        // The picture comes first: 2400 / 25.4 = 94.488, 94 misses by 0.52 %.
        WarningCase{"PresetByThePicturesResolution",
                    [](Measurement& m) { m.putCalibrationInForce(94, QStringLiteral("Epson")); },
                    stated(2400), "rounded by 0.5 %: calibrate from the ruler or its resolution",
                    "The picture states 2400 dpi = 94.488 px/mm; the preset's 94 makes every size "
                    "0.5 % too large."},
        // 304.8 dpi is 12 px/mm exactly, whatever the name says.
        WarningCase{
            "PresetTheScanBearsOut",
            [](Measurement& m) { m.putCalibrationInForce(12, QStringLiteral("Flatbed 300 dpi")); },
            stated(304.8), "", ""},
        // 120.5 dots per cm = 12.05 px/mm: 12 misses by 0.415 %.
        WarningCase{"PresetWithinTheLineOfAResolutionInCentimetres",
                    [](Measurement& m) { m.putCalibrationInForce(12, QStringLiteral("A")); },
                    stated(120.5, PictureResolution::Unit::Centimetre), "", ""},
        WarningCase{
            "PresetOfAnotherScale",
            [](Measurement& m) { m.putCalibrationInForce(350, QStringLiteral("Microscope 4x")); },
            stated(300), "", ""},
        WarningCase{"SwitchedOff",
                    [](Measurement& m) {
                        // This preset warns with 1.6 % in the case named after its dpi. Switching
                        // it off must silence that, as no calibration is left whose rounding could
                        // matter.
                        m.putCalibrationInForce(12, QStringLiteral("Flatbed 300 dpi"));
                        m.switchCalibrationOff();
                    },
                    kNone, "", ""},
        WarningCase{"Exact",
                    [](Measurement& m) {
                        RecordingView view;
                        m.putCalibrationInForce(12, QStringLiteral("Flatbed 300 dpi"));
                        // The exact calibration keeps its fraction, 300 / 25.4 = 11.811, so there
                        // is no whole number to miss the scale. The preset goes first so that the
                        // exact value has to displace one that warns.
                        m.putExactCalibrationInForce(
                            11.811, CalibrationKind::Resolution, QStringLiteral("from its 300 dpi"),
                            QStringLiteral("Resolution Calibration"), view);
                    },
                    kNone, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The arguments are the ticks read, the relative uncertainty and the tick spacing in millimetres.
// The uncertainty is shown in per cent, so 0.0002 becomes 0.02 %.
TEST(CalibrationWords, ARulerToOneSignificantDigitOfItsUncertainty) {
    EXPECT_EQ(rulerNote(190, 0.0002, 1),
              QStringLiteral("from the ruler (190 ticks, \u00b1 0.02 %)"));
    // The bundled scan's ruler is read to 2e-7: no exponent.
    EXPECT_EQ(rulerNote(191, 2.1e-7, 1),
              QStringLiteral("from the ruler (191 ticks, \u00b1 0.00002 %)"));
    // 0.096 % rounds up to a tenth.
    EXPECT_EQ(rulerNote(40, 0.00096, 1), QStringLiteral("from the ruler (40 ticks, \u00b1 0.1 %)"));
    // A spacing of 25.4 / 16 = 1.5875 mm is worded as sixteenths of an inch. The uncertainty is
    // 0.00015 %, and one digit of it gives 0.0002.
    EXPECT_EQ(rulerNote(65, 1.5e-6, 25.4 / 16),
              QStringLiteral("from the inch ruler in sixteenths (65 ticks, \u00b1 0.0002 %)"));
    EXPECT_EQ(rulerNote(61, 0.0125, 2.54),
              QStringLiteral("from the inch ruler in tenths (61 ticks, \u00b1 1 %)"));
    setLocaleFacts({QStringLiteral(","), QStringLiteral("dd.MM.yyyy")});
    EXPECT_EQ(rulerNote(190, 0.0002, 1),
              QStringLiteral("from the ruler (190 ticks, \u00b1 0,02 %)"));
    // Put back for the tests that follow in this process. The checks above are EXPECTs, which go
    // on after a failure, so this line is reached even then.
    setLocaleFacts(LocaleFacts{});
}

// The verdict is handed in ready made, so these calls check its wording and not how it is reached.
TEST(CalibrationWords, AResolutionOfferedAndWhyOneIsNot) {
    using V = PictureResolution::Verdict;
    using U = PictureResolution::Unit;
    using S = PictureResolution::Source;
    EXPECT_EQ(resolutionNote(stated(2400)), QStringLiteral("from its 2400 dpi"));
    // The note keeps the unit the picture uses: 945 dots per cm, not the 2400.3 dpi they amount
    // to.
    EXPECT_EQ(resolutionNote(stated(945, U::Centimetre)),
              QStringLiteral("from its 945 dots per cm"));
    EXPECT_EQ(resolutionWithheld(stated(2400)), QString());
    EXPECT_EQ(resolutionWithheld(kNone), QStringLiteral("the picture states no resolution"));
    // The values 1 and 2 differ as well, yet the text is that of the missing unit: the verdict
    // picks the sentence, not the numbers.
    EXPECT_EQ(resolutionWithheld({V::NoUnit, S::Jfif, U::None, 1, 2}),
              QStringLiteral("the picture's resolution has no unit, only an aspect ratio"));
    EXPECT_EQ(resolutionWithheld({V::Default, S::Exif, U::Inch, 72, 72}),
              QStringLiteral("the picture's 72 dpi is what cameras and programs write, not a "
                             "scan's"));
    // 38 dots per cm: 96.52 dpi.
    EXPECT_EQ(resolutionWithheld({V::Default, S::Jfif, U::Centimetre, 38, 38}),
              QStringLiteral("the picture's 96.52 dpi is what cameras and programs write, not a "
                             "scan's"));
    EXPECT_EQ(resolutionWithheld({V::Unequal, S::Jfif, U::Inch, 300, 600}),
              QStringLiteral("the picture's resolution differs across and down"));
    EXPECT_EQ(resolutionWithheld({V::OutOfRange, S::Jfif, U::Inch, 5, 5}),
              QStringLiteral("the picture's 5 dpi is no scan's resolution"));
}

}  // namespace
