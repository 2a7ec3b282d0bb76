// What the read-outs say is in force, for each combination of the flags that a user can reach.

#include <gtest/gtest.h>

#include <functional>

#include "measurement/in_force.h"
#include "measurement/measurement.h"
#include "tests/support/printers.h"
#include "tests/support/recording_surface.h"
#include "tests/support/recording_view.h"

namespace {

// Each case drives a new measurement into one state through its public calls, then compares the
// mode and the two read-out texts derived from it with literal expectations. The cases run from
// start-up through each mode to calibrations that are preset, measured or switched off. The texts
// are compared whole, so a change of wording, rounding or object numbering fails the case that
// shows it.
struct InForceCase {
    const char* name;
    // Receives the test's own measurement and view. A case that clicks brings its own surface,
    // which is gone before the texts are read, so they can depend only on what the measurement
    // kept.
    std::function<void(Measurement&, RecordingView&)> setUp;
    Mode mode;
    const char* modeText;
    const char* calibrationText;
};

class InForce : public ::testing::TestWithParam<InForceCase> {};

// Measurement and view are built anew for each case, so no flag carries over from one to the next.
// The mode is checked apart from its text, which tells a wrong state from wrong wording.
TEST_P(InForce, SaysTheModeAndTheCalibration) {
    const InForceCase& c = GetParam();
    Measurement m;
    RecordingView view;
    c.setUp(m, view);
    EXPECT_EQ(effectiveMode(m), c.mode);
    EXPECT_EQ(modeText(m), QString::fromUtf8(c.modeText));
    EXPECT_EQ(calibrationText(m), QString::fromUtf8(c.calibrationText));
}

// Shared by the cases that end without a calibration, whether none was ever set or one was
// switched off.
const char* const kNone = "Calibration: none: sizes are not computed";

// The name generator at the end turns each case's name into a test name, so names must be unique
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    States, InForce,
    ::testing::Values(
        InForceCase{"AtStartUp", [](Measurement&, RecordingView&) {}, Mode::Single,
                    "Mode: Single Measurement: the length is summed, not recorded", kNone},
        InForceCase{"SingleAfterALoad",
                    [](Measurement& m, RecordingView& v) {
                        m.pictureLoaded();
                        m.singleMeasurement(false, nullptr, v);
                    },
                    Mode::Single, "Mode: Single Measurement: every click extends one line", kNone},
        InForceCase{"SeriesFirstEnd",
                    [](Measurement& m, RecordingView& v) {
                        m.pictureLoaded();
                        m.seriesMeasurement(v);
                    },
                    Mode::Series, "Mode: Series Measurement, object 1: click its first end", kNone},
        InForceCase{"SeriesSecondEndOfTheThird",
                    [](Measurement& m, RecordingView& v) {
                        RecordingSurface s;
                        m.pictureLoaded();
                        m.seriesMeasurement(v);
                        // Two clicks make one object: clicks 0 to 3 complete objects 1 and 2, and
                        // click 4 sets the first end of object 3, so the text asks for its second.
                        for (int i = 0; i < 5; ++i)
                            m.Image1MouseDown(i, i, s, v);
                    },
                    Mode::Series, "Mode: Series Measurement, object 3: click its second end",
                    kNone},
        InForceCase{"StandardPendingOverAPreset",
                    [](Measurement& m, RecordingView&) {
                        m.pictureLoaded();
                        // Put in force before the Standard begins: starting the reference
                        // measurement leaves the preset in force, and the text goes on naming it.
                        m.putCalibrationInForce(24, QStringLiteral("Flatbed 600 dpi"));
                        m.standardMeasurement();
                    },
                    Mode::Standard, "Mode: Standard, 1 mm reference 1 of 3: click its first end",
                    "Calibration: 24 px/mm of the scan, preset Flatbed 600 dpi"},
        InForceCase{"CountingLeftOn",
                    [](Measurement& m, RecordingView& v) { m.countingMeasurement(v); },
                    Mode::Counting, "Mode: Counting: clicks are marked and counted", kNone},
        InForceCase{"MeasuredInTheReducedView",
                    [](Measurement& m, RecordingView& v) {
                        RecordingSurface s;
                        m.pictureLoaded();
                        m.pictureShown(2);
                        m.standardMeasurement();
                        // Three references of two clicks each. The sixth click completes the
                        // calibration and moves the mode on to Series, hence "object 1". Each
                        // reference is 11 pixels of the view, and at a reduction of 2 that is 22
                        // of the scan.
                        for (int y : {0, 10, 20}) {
                            m.Image1MouseDown(0, y, s, v);
                            m.Image1MouseDown(11, y, s, v);
                        }
                    },
                    Mode::Series, "Mode: Series Measurement, object 1: click its first end",
                    "Calibration: 11 px/mm in the 2x reduced view = 22 px/mm of the scan, "
                    "measured"},
        InForceCase{"MeasuredAtAnOddReduction",
                    [](Measurement& m, RecordingView& v) {
                        RecordingSurface s;
                        m.pictureLoaded();
                        // About 2.4615, shown as 2.46. The scan's value comes from the unrounded
                        // factor: 5 * 2.4615 = 12.31, while 5 * 2.46 would show 12.3.
                        m.pictureShown(1600.0 / 650);
                        m.standardMeasurement();
                        for (int y : {0, 10, 20}) {
                            m.Image1MouseDown(0, y, s, v);
                            m.Image1MouseDown(5, y, s, v);
                        }
                    },
                    Mode::Series, "Mode: Series Measurement, object 1: click its first end",
                    "Calibration: 5 px/mm in the 2.46x reduced view = 12.31 px/mm of the scan, "
                    "measured"},
        InForceCase{"MeasuredAtFullSize",
                    [](Measurement& m, RecordingView& v) {
                        RecordingSurface s;
                        m.pictureLoaded();
                        // With no reduced view set, pixels of the view and of the scan are the
                        // same, so the text gives the single number 21.
                        m.standardMeasurement();
                        for (int y : {0, 10, 20}) {
                            m.Image1MouseDown(0, y, s, v);
                            m.Image1MouseDown(21, y, s, v);
                        }
                    },
                    Mode::Series, "Mode: Series Measurement, object 1: click its first end",
                    "Calibration: 21 px/mm of the scan, measured"},
        InForceCase{"SwitchedOff",
                    [](Measurement& m, RecordingView&) {
                        m.putCalibrationInForce(24, QStringLiteral("Flatbed"));
                        // Takes the preset out of force along with its name: the text is the same
                        // as if none had been chosen.
                        m.switchCalibrationOff();
                    },
                    Mode::Single, "Mode: Single Measurement: the length is summed, not recorded",
                    kNone}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
