/*
 * Drives a Measurement through its mode commands and simulated clicks, and checks what a command
 * resets and what it leaves alone. The fixture holds the measurement with a recording surface and
 * view, and clicks go through the same mouse handler in each test. Records, counters and flags are
 * read from the measurement, the read-outs and table rows from the view. Tests that need a record
 * from the first pair of clicks set mklick to 1 beforehand, because a click in phase 0 is spent on
 * leaving that phase.
 */
#include <gtest/gtest.h>

#include "measurement/measurement.h"
#include "tests/support/printers.h"
#include "tests/support/recording_surface.h"
#include "tests/support/recording_view.h"

namespace {

class ModeCommands : public ::testing::Test {
protected:
    ModeCommands() {
        m.size = 10;
        m.new_ = true;
    }
    void click(int x, int y) { m.Image1MouseDown(x, y, surface, view); }
    // Two clicks make one object. Object i lies level at y = 10 * i and is 5 + i long, so five
    // objects have lengths 5 to 9 and the last row shows 9.
    void series(int objects) {
        for (int i = 0; i < objects; ++i) {
            click(0, 10 * i);
            click(5 + i, 10 * i);
        }
    }

    Measurement m;
    RecordingSurface surface;
    RecordingView view;
};

TEST_F(ModeCommands, StartMeasurementKeepsTheFirstRecordOnly) {
    m.mklick = 1;
    m.messserie = true;
    m.startmeasurement();
    view.replicate = QStringLiteral("X7");
    series(5);
    ASSERT_EQ(m.animals.size(), 5u);
    // A copy, so that the record can be compared with its value from before the list is cut down.
    const tanimal first = m.animals[0];
    // Values unlike the defaults, so that a reset of any of them would show in the checks below.
    m.std = true;
    m.getstand = true;
    m.standard.length = 9;
    m.startmeasurement();
    // One record stays in the list although the number goes back to 0, so the size of the list is
    // not the count of objects measured.
    EXPECT_EQ(m.animals, std::vector<tanimal>{first});
    EXPECT_EQ(m.number, 0);
    EXPECT_EQ(m.anzahl_klicks, 0);
    EXPECT_EQ(m.laenge, 0);
    EXPECT_EQ(m.mousex_old, 0);
    EXPECT_EQ(m.mousey_old, 0);
    EXPECT_TRUE(m.new_);
    // Left as they were.
    EXPECT_EQ(m.mklick, 1);
    EXPECT_TRUE(m.messserie);
    EXPECT_TRUE(m.std);
    EXPECT_TRUE(m.getstand);
    EXPECT_EQ(m.standard.length, 9);
    EXPECT_EQ(m.size, 10);
    // The heading row and five records.
    EXPECT_EQ(view.rowCount, 6);  // the table is not touched
}

// Together with the test above: the list has exactly one record after the command, whether it held
// five before or none.
TEST_F(ModeCommands, StartMeasurementOnAnEmptyListMakesOneZeroRecord) {
    m.startmeasurement();
    EXPECT_EQ(m.animals, std::vector<tanimal>{tanimal{}});
}

// The command resets the read-outs at once but leaves the old table standing. The first finished
// object then cuts it from six rows to two, the heading and the new record.
TEST_F(ModeCommands, SeriesMeasurementAfterFiveRecordsLeavesRowsUntilTheFirstNewRecord) {
    m.mklick = 1;
    m.seriesMeasurement(view);
    series(5);
    EXPECT_EQ(view.rowCount, 6);
    view.replicate = QStringLiteral("R9");
    m.seriesMeasurement(view);
    EXPECT_EQ(view.replicate, "R1");
    EXPECT_EQ(view.count, "0");
    EXPECT_EQ(view.length, "0");
    EXPECT_EQ(view.rowCount, 6);
    EXPECT_EQ(view.row(5), "5|R1|9|0");
    click(0, 0);
    click(0, 3);
    EXPECT_EQ(view.rowCount, 2);
    EXPECT_EQ(view.row(1), "1|R1|3|0");
}

TEST_F(ModeCommands, SingleMeasurementShowsTheFullSizePictureOnlyOnceAPictureIsLoaded) {
    int shown = 0;
    // Counts the calls, which shows that the flag passed first decides whether the picture is
    // shown.
    const auto show = [&] { ++shown; };
    m.singleMeasurement(false, show, view);
    EXPECT_EQ(shown, 0);
    m.singleMeasurement(true, show, view);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(view.count, "0");
    EXPECT_EQ(view.length, "0");
    EXPECT_FALSE(m.messserie);
}

// The command is given no view, so the count set here and the replicate the view began with must
// both still be there.
TEST_F(ModeCommands, StandardStartsAMeasurementWithoutTouchingTheReadouts) {
    view.count = QStringLiteral("7");
    m.standardMeasurement();
    EXPECT_TRUE(m.messserie);
    EXPECT_TRUE(m.getstand);
    EXPECT_TRUE(m.new_);
    EXPECT_EQ(view.count, "7");
    EXPECT_EQ(view.replicate, "R1");
}

// Unlike the series command, counting leaves the length read-out as it was.
TEST_F(ModeCommands, CountingSetsTheReplicateAndTheCountReadout) {
    view.replicate = QStringLiteral("R4");
    view.length = QStringLiteral("12");
    m.countingMeasurement(view);
    EXPECT_TRUE(m.counting);
    EXPECT_FALSE(m.messserie);
    EXPECT_EQ(view.replicate, "R1");
    EXPECT_EQ(view.count, "0");
    EXPECT_EQ(view.length, "12");
}

// Each command chooses its mode fully: no flag of an earlier mode keeps the clicks from
// being measured the way the command's name says.
TEST_F(ModeCommands, EachCommandClearsTheFlagsOfTheOtherModes) {
    m.countingMeasurement(view);
    m.seriesMeasurement(view);
    EXPECT_FALSE(m.counting);
    m.countingMeasurement(view);
    // The empty callback is enough here, since with false it is not called.
    m.singleMeasurement(false, {}, view);
    EXPECT_FALSE(m.counting);
    m.countingMeasurement(view);
    m.standardMeasurement();
    EXPECT_FALSE(m.counting);

    m.standardMeasurement();
    m.seriesMeasurement(view);
    EXPECT_FALSE(m.getstand);
    m.standardMeasurement();
    m.singleMeasurement(false, {}, view);
    EXPECT_FALSE(m.getstand);
    m.standardMeasurement();
    m.countingMeasurement(view);
    EXPECT_FALSE(m.getstand);
}

// The standard is given up after two clicks. The series that follows must turn all eight of its
// clicks into four records, with no message and without setting std.
TEST_F(ModeCommands, SeriesAfterAnAbandonedStandardNeverCalibrates) {
    m.mklick = 1;
    m.standardMeasurement();
    click(0, 0);
    click(4, 0);
    m.seriesMeasurement(view);
    series(4);
    EXPECT_TRUE(view.messages.empty());
    EXPECT_FALSE(m.std);
    EXPECT_EQ(m.number, 4);
}

TEST_F(ModeCommands, CalibrationPhaseCarriesOverToTheNextMeasurement) {
    m.seriesMeasurement(view);
    click(1, 1);  // phase 0 -> 1: a zero record
    EXPECT_EQ(m.mklick, 1);
    // The second command must keep the phase at 1. Were it set back to 0, the click at (0, 0)
    // would go to the phase change and the pair would not give a record of length 9.
    m.seriesMeasurement(view);
    EXPECT_EQ(m.mklick, 1);
    click(0, 0);
    click(0, 9);
    EXPECT_EQ(m.number, 1);
    EXPECT_EQ(m.animals[0].length, 9);
}

}  // namespace
