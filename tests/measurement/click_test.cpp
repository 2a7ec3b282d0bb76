/*
 * Presses the mouse on a Measurement and checks the outcome in three places: the strokes and
 * labels on a recording surface, the readouts and table of a recording view, and the measurement's
 * own state. What a press does depends on the mode flags and on the phase in mklick, so the tests
 * set these before they click. In series mode the presses pair up into records, and three records
 * of a Standard turn into a calibration. The later tests change the displayed scale: a size is the
 * pixels times the picture's scale, divided by the calibration times its own scale.
 */
#include <gtest/gtest.h>

#include "measurement/measurement.h"
#include "platform/error.h"
#include "tests/support/printers.h"
#include "tests/support/recording_surface.h"
#include "tests/support/recording_view.h"

namespace {

using Line = RecordingSurface::Line;
using Text = RecordingSurface::Text;
using Pixels = std::set<std::pair<int, int>>;

// The measurement as the program has it right after start-up: size from the settings field and
// the next click starting a new line.
class Clicks : public ::testing::Test {
protected:
    Clicks() {
        m.size = 10;
        m.new_ = true;
    }
    void click(int x, int y) { m.Image1MouseDown(x, y, surface, view); }
    // A picture load from a file leaves the series phase at 1.
    void afterPictureLoad() {
        m.new_ = true;
        // At 1 the next press in a series opens a pair and the one after completes it; at 0 the
        // next press completes a record straight away.
        m.mklick = 1;
    }

    Measurement m;
    RecordingSurface surface;
    RecordingView view;
};

// The arms cover 1 to size - 1 pixels off the centre, so size 10 gives 4 * 9 = 36 pixels. For size
// 0 this yields none although the program marks four neighbours, so that test writes its pixels
// out.
Pixels crossHair(int cx, int cy, int size) {
    Pixels p;
    for (int d = 1; d < size; ++d) {
        p.insert({cx - d, cy});
        p.insert({cx + d, cy});
        p.insert({cx, cy - d});
        p.insert({cx, cy + d});
    }
    return p;
}

// lineTo leaves its end point uncoloured, so the left arm from 49 to 40 colours 49 down to 41.
// Column 40 appears in the calls but not among the coloured pixels.
TEST_F(Clicks, CrossHairOfSizeTenLeavesTheCentreFree) {
    m.counting = true;
    click(50, 40);
    EXPECT_EQ(surface.calls,
              (std::vector<std::string>{"moveTo(49,40)", "lineTo(40,40)", "moveTo(51,40)",
                                        "lineTo(60,40)", "moveTo(50,39)", "lineTo(50,30)",
                                        "moveTo(50,41)", "lineTo(50,50)"}));
    const Pixels coloured = surface.colouredPixels();
    EXPECT_EQ(coloured, crossHair(50, 40, 10));
    EXPECT_EQ(coloured.count({50, 40}), 0u);
    EXPECT_EQ(coloured.count({41, 40}), 1u);
    EXPECT_EQ(coloured.count({40, 40}), 0u);
}

// The arms start one pixel off the centre and head for the pixel `size` off it. With size 1 start
// and end coincide and nothing is coloured; with size 0 the left stroke goes from 49 back to 50,
// colouring 49 and leaving the centre, its end point, free.
TEST_F(Clicks, CrossHairOfSizeOneDrawsNothingAndSizeZeroTheFourNeighbours) {
    m.counting = true;
    m.size = 1;
    click(50, 40);
    EXPECT_TRUE(surface.colouredPixels().empty());
    surface.clear();
    m.size = 0;
    click(50, 40);
    EXPECT_EQ(surface.colouredPixels(), (Pixels{{49, 40}, {51, 40}, {50, 39}, {50, 41}}));
}

TEST_F(Clicks, CountingOnlyMarksShowsAndCounts) {
    m.counting = true;
    click(5, 6);
    click(50, 60);
    EXPECT_TRUE(view.shown);
    EXPECT_EQ(view.x, "x: 50");
    EXPECT_EQ(view.y, "y: 60");
    EXPECT_EQ(view.count, "2");
    EXPECT_EQ(view.length, "Label3");     // never written in counting mode
    EXPECT_EQ(surface.lines.size(), 8u);  // two cross-hairs, no segment
    EXPECT_EQ(m.laenge, 0);
    EXPECT_EQ(m.number, 0);
    EXPECT_TRUE(m.new_);
}

TEST_F(Clicks, SeriesWithPhaseOnePairsConsecutiveClicks) {
    afterPictureLoad();
    m.messserie = true;
    m.startmeasurement();
    view.replicate = QStringLiteral("R2");

    click(0, 0);  // starts the pair
    EXPECT_EQ(m.number, 0);
    EXPECT_EQ(view.length, "0");
    surface.clear();
    click(3, 4);  // completes object 1
    EXPECT_EQ(surface.lines.back(), (Line{{0, 0}, {3, 4}}));
    // The object's number stands 5 pixels right of and below the second click: (3, 4) gives (8,
    // 9).
    EXPECT_EQ(surface.texts, (std::vector<Text>{{{8, 9}, "1"}}));
    ASSERT_EQ(m.number, 1);
    EXPECT_EQ(m.animals[0], (tanimal{1, 0, 0, 3, 4, 5, 0, "R2", {}}));
    EXPECT_EQ(view.rowCount, 2);
    EXPECT_EQ(view.row(1), "1|R2|5|0");

    click(100, 100);  // next pair: no line to the previous object
    EXPECT_EQ(m.laenge, 0);
    surface.clear();
    click(100, 125);
    EXPECT_EQ(surface.lines.back(), (Line{{100, 100}, {100, 125}}));
    EXPECT_EQ(surface.texts, (std::vector<Text>{{{105, 130}, "2"}}));
    // The first field is 1 again because it counts up within its own slot; the object's number 2
    // shows in the label and the table.
    EXPECT_EQ(m.animals[1], (tanimal{1, 100, 100, 100, 125, 25, 0, "R2", {}}));
    EXPECT_EQ(view.rowCount, 3);
    EXPECT_EQ(view.row(2), "2|R2|25|0");
    EXPECT_EQ(view.count, "4");
}

// At phase 0 the first press completes a record that runs from (0, 0) to the click but has length
// 0 and no label. It takes number 1, so the first real pair becomes object 2 in row 2.
TEST_F(Clicks, SeriesWithPhaseZeroCompletesAZeroRecordFirst) {
    m.messserie = true;  // no picture loaded: the phase is still 0
    m.startmeasurement();
    click(20, 30);
    ASSERT_EQ(m.number, 1);
    EXPECT_EQ(m.animals[0], (tanimal{1, 0, 0, 20, 30, 0, 0, "R1", {}}));
    EXPECT_TRUE(surface.texts.empty());
    click(40, 30);  // starts the first real pair
    EXPECT_EQ(m.number, 1);
    click(40, 60);
    ASSERT_EQ(m.number, 2);
    EXPECT_EQ(m.animals[1], (tanimal{1, 40, 30, 40, 60, 30, 0, "R1", {}}));
    EXPECT_EQ(view.row(2), "2|R1|30|0");
}

// The length is the running total while the end points are those of the last segment: 0, then 5,
// then 5 + 10 = 15 for the 10 pixels from (13, 14) to (13, 24).
TEST_F(Clicks, SingleWithPhaseOneCompletesARunningRecordOnEveryClick) {
    afterPictureLoad();
    m.startmeasurement();
    click(10, 10);
    click(13, 14);
    click(13, 24);
    ASSERT_EQ(m.number, 3);
    EXPECT_EQ(m.animals[0], (tanimal{1, 0, 0, 10, 10, 0, 0, "R1", {}}));
    EXPECT_EQ(m.animals[1], (tanimal{1, 10, 10, 13, 14, 5, 0, "R1", {}}));
    EXPECT_EQ(m.animals[2], (tanimal{1, 13, 14, 13, 24, 15, 0, "R1", {}}));
    EXPECT_EQ(view.length, "15");
    EXPECT_TRUE(surface.texts.empty());  // only series numbers objects
    EXPECT_EQ(surface.lines.back(), (Line{{13, 14}, {13, 24}}));
}

// Segments of 5 and 1.41 pixels show as 6. With the phase at 0 no press here completes a record,
// so the table stays at five rows and row 1 stays blank.
TEST_F(Clicks, SingleWithPhaseZeroSumsButRecordsNothing) {
    m.startmeasurement();
    click(0, 0);
    click(3, 4);
    click(4, 5);
    EXPECT_EQ(m.laenge, 6);
    EXPECT_EQ(view.length, "6");
    EXPECT_EQ(view.count, "3");
    EXPECT_EQ(m.number, 0);
    EXPECT_EQ(view.rowCount, 5);
    EXPECT_EQ(view.row(1), "|||");
}

TEST_F(Clicks, SizesInMillimetresWhileACalibrationIsInForce) {
    afterPictureLoad();
    m.messserie = true;
    // std puts the calibration in force and standard.length is its pixels per millimetre: with 8,
    // one pixel is 0.125 mm and 100 pixels are 12.5 mm.
    m.std = true;
    m.standard.length = 8;
    m.startmeasurement();
    click(0, 0);
    click(1, 0);  // 1 px: 12.5 hundredths round to even
    click(0, 10);
    click(100, 10);
    EXPECT_EQ(m.animals[0].size, 0.12);
    EXPECT_EQ(m.animals[1].size, 12.5);
    EXPECT_EQ(view.row(1), "1|R1|1|0.12");
    EXPECT_EQ(view.row(2), "2|R1|100|12.5");
}

TEST_F(Clicks, WithoutCalibrationASizeKeepsItsEarlierValue) {
    afterPictureLoad();
    m.messserie = true;
    m.startmeasurement();
    // Planted after startmeasurement, so the completing press finds these values. It sets a size
    // only under a calibration, and so the old 3.25 also reaches the table.
    m.animals[0].size = 3.25;  // kept from an earlier measurement
    m.animals[0].number = 4;
    click(0, 0);
    click(0, 7);
    EXPECT_EQ(m.animals[0].size, 3.25);
    EXPECT_EQ(view.cell(3, 1), "3.25");
    EXPECT_EQ(m.animals[0].number, 5);  // increased, not set
}

// The references average 32 / 3 = 10.67, which rounds to 11. The third one completes the
// calibration and at once starts a new series.
TEST_F(Clicks, CalibrationFromThreeReferences) {
    afterPictureLoad();
    m.standardMeasurement();
    const int lengths[] = {10, 11, 11};
    int y = 0;
    for (int l : lengths) {
        click(0, y);
        click(l, y);
        y += 20;
    }
    EXPECT_EQ(view.messages, std::vector<QString>{"1 mm equals 11 pixels"});
    EXPECT_EQ(m.standard.length, 11);
    EXPECT_TRUE(m.std);
    EXPECT_FALSE(m.getstand);
    EXPECT_TRUE(m.messserie);
    // A new measurement has started; the table still shows the three references.
    EXPECT_EQ(m.number, 0);
    EXPECT_EQ(m.anzahl_klicks, 0);
    // animals holds one slot even with no record complete, so the records are counted by number
    // and not by the vector's size.
    EXPECT_EQ(m.animals.size(), 1u);
    EXPECT_EQ(view.rowCount, 4);
    EXPECT_EQ(view.row(3), "3|R1|11|0");

    // The next object is measured in millimetres and overwrites row 1.
    click(0, 100);
    click(22, 100);
    EXPECT_EQ(view.rowCount, 2);
    EXPECT_EQ(view.row(1), "1|R1|22|2");
    EXPECT_EQ(view.messages.size(), 1u);
}

// Five presses are enough here: 0, 10 and 11 average 21 / 3 = 7.
TEST_F(Clicks, CalibrationWithPhaseZeroTakesTheZeroRecordAsFirstReference) {
    m.standardMeasurement();  // phase still 0
    click(5, 5);              // record of length 0
    click(0, 0);
    click(10, 0);
    click(0, 50);
    click(0, 61);
    EXPECT_EQ(view.messages, std::vector<QString>{"1 mm equals 7 pixels"});
    EXPECT_EQ(m.standard.length, 7);
}

// Calibrating does not lift the calibration in force: 8 pixels at 4 per mm still give 2 mm.
TEST_F(Clicks, StandardWhileCalibratedKeepsTheOldCalibrationUntilReplaced) {
    afterPictureLoad();
    m.std = true;
    m.standard.length = 4;
    m.standardMeasurement();
    click(0, 0);
    click(8, 0);
    EXPECT_TRUE(m.std);
    EXPECT_EQ(m.animals[0].size, 2);  // still measured with the old calibration
}

// The record is counted and its length set before the size is divided out, so the error at 20 / 0
// leaves those changed and what comes later as it was.
TEST_F(Clicks, ZeroCalibrationFailsWithThePartialState) {
    afterPictureLoad();
    m.messserie = true;
    m.std = true;
    m.standard.length = 0;
    m.startmeasurement();
    view.replicate = QStringLiteral("R5");
    click(10, 10);
    view.setTableRowCount(2);
    view.setTableCell(0, 1, QStringLiteral("old"));
    try {
        click(10, 30);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "Floating point division by zero");
    }
    ASSERT_EQ(m.number, 1);
    ASSERT_EQ(m.animals.size(), 1u);
    const tanimal& r = m.animals[0];
    EXPECT_EQ(r.number, 1);
    EXPECT_EQ(r.length, 20);
    // Not reached: size, end points, label, table row, previous click.
    EXPECT_EQ(r.size, 0);
    EXPECT_EQ(r.e_x, 0);
    EXPECT_EQ(r.e_y, 0);
    EXPECT_EQ(r.s_y, 0);
    EXPECT_EQ(r.rep, "");
    EXPECT_EQ(view.rowCount, 2);
    EXPECT_EQ(view.cell(0, 1), "old");
    EXPECT_EQ(m.mousex_old, 10);
    EXPECT_EQ(m.mousey_old, 10);
    EXPECT_TRUE(std::isfinite(r.size));
}

TEST_F(Clicks, ZeroCalibrationOfAZeroLengthIsAnInvalidOperation) {
    m.messserie = true;  // phase 0: the first click completes a record of length 0
    m.std = true;
    m.startmeasurement();
    // 0 / 0 has a message of its own, unlike 20 / 0 above. The inner catch reads it and throws
    // again, since EXPECT_THROW looks at the type alone.
    EXPECT_THROW(
        {
            try {
                click(1, 1);
            } catch (const Error& e) {
                EXPECT_EQ(e.message(), "Invalid floating point operation");
                throw;
            }
        },
        Error);
}

// Three references of length 0 complete the Standard and announce 0; the division fails later,
// when the next object is completed.
TEST_F(Clicks, ZeroCalibrationByReferencesFailsOnTheNextRecord) {
    afterPictureLoad();
    m.standardMeasurement();
    for (int i = 0; i < 3; ++i) {
        click(0, 10 * i);
        click(0, 10 * i);  // zero-length references
    }
    EXPECT_EQ(view.messages, std::vector<QString>{"1 mm equals 0 pixels"});
    click(0, 50);
    EXPECT_THROW(click(0, 60), Error);
}

TEST_F(Clicks, ADoubleClickIsTwoPresses) {
    afterPictureLoad();
    m.messserie = true;
    m.startmeasurement();
    click(7, 7);
    click(7, 7);
    ASSERT_EQ(m.number, 1);
    EXPECT_EQ(m.animals[0].length, 0);
    EXPECT_EQ(view.count, "2");
}

TEST_F(Clicks, ReadoutsShowTheLastClick) {
    m.startmeasurement();
    EXPECT_FALSE(view.shown);
    click(-3, 700);
    EXPECT_TRUE(view.shown);
    EXPECT_EQ(view.x, "x: -3");
    EXPECT_EQ(view.y, "y: 700");
    EXPECT_EQ(view.count, "1");
    EXPECT_EQ(view.length, "0");
}

}  // namespace

namespace {

// Sizes follow the scale of the picture each was measured on. The displayed pictures' scales as
// the windows give them: 2 for a 2000 x 1300 picture reduced to 1000 x 650, 3 for 3000 x 1950.
class ScaledClicks : public Clicks {
protected:
    void seriesPair(int length, int y = 300) {
        click(10, y);
        click(10 + length, y);
    }
    // Three equal references average to `reference` itself. Completing them starts a new series,
    // so the caller's next pair lands in animals[0].
    void calibrate(int reference) {
        m.standardMeasurement();
        for (int y : {10, 30, 50})
            seriesPair(reference, y);
        ASSERT_FALSE(m.getstand);
    }
};

TEST_F(ScaledClicks, APresetCountsPixelsOfTheScan) {
    afterPictureLoad();
    m.pictureShown(2);
    m.putCalibrationInForce(24, QStringLiteral("Flatbed"));
    m.seriesMeasurement(view);
    seriesPair(50);
    EXPECT_EQ(m.animals[0].size, 4.17);  // 100 px of the scan / 24
    EXPECT_EQ(view.row(1), "1|R1|50|4.17") << "the pixels column stays the view's";
}

TEST_F(ScaledClicks, AStandardKeepsTheScaleItWasMeasuredAt) {
    afterPictureLoad();
    m.pictureShown(1);  // Full Size
    calibrate(21);
    EXPECT_EQ(view.messages, std::vector<QString>{"1 mm equals 21 pixels"});
    EXPECT_EQ(m.standardScale, 1);
    m.pictureShown(2);  // back to the reduced view
    seriesPair(50);
    EXPECT_EQ(m.animals[0].size, 4.76);  // 100 / 21
}

// Both scales enter: 50 * 3 over 11 * 2 is 150 / 22 = 6.82. When they are equal they cancel out.
TEST_F(ScaledClicks, ACalibrationCarriedToAPictureOfAnotherReduction) {
    afterPictureLoad();
    m.pictureShown(2);
    calibrate(11);
    EXPECT_EQ(view.messages, std::vector<QString>{"1 mm equals 11 pixels"});
    EXPECT_EQ(m.standardScale, 2);
    afterPictureLoad();
    m.pictureShown(3);
    m.seriesMeasurement(view);
    seriesPair(50);
    EXPECT_EQ(m.animals[0].size, 6.82);  // 150 px of the scan / 22
    m.pictureShown(2);                   // the same scale again: the plain formula
    seriesPair(50);
    EXPECT_EQ(m.animals[1].size, 4.55);  // 50 / 11
}

// The preset has to reset the scale along with the number: at the Standard's scale of 2 the size
// would be 100 / 48 = 2.08 instead of 4.17.
TEST_F(ScaledClicks, APresetChosenAfterAStandardIsAtTheScansScale) {
    afterPictureLoad();
    m.pictureShown(2);
    calibrate(11);
    m.putCalibrationInForce(24, QStringLiteral("Flatbed"));
    EXPECT_EQ(m.standardScale, 1);
    seriesPair(50);
    EXPECT_EQ(m.animals[0].size, 4.17);
}

TEST_F(ScaledClicks, TheCalibrationsScaleGoesBackWithTheClickThatMadeIt) {
    afterPictureLoad();
    m.pictureShown(2);
    m.standardMeasurement();
    for (int y : {10, 30})
        seriesPair(11, y);
    // The last two presses go through m.click so that there are steps to take back. The undo below
    // reverts just the sixth press, which completed the calibration and set its scale.
    m.click(10, 50, surface, view);
    m.click(21, 50, surface, view);
    ASSERT_EQ(m.standardScale, 2);
    m.undo(view);
    EXPECT_EQ(m.standardScale, 1);
    EXPECT_TRUE(m.getstand);
    m.redo(view);
    EXPECT_EQ(m.standardScale, 2);
}

}  // namespace
