// Auto Length as the measurement sees it: a found midline is drawn and recorded as a series
// object, in the displayed picture's pixels, with its size from the full-size length; a press
// that finds nothing says why and changes nothing else; both come back with undo and redo.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "measurement/in_force.h"
#include "measurement/measurement.h"
#include "platform/error.h"
#include "tests/support/printers.h"
#include "tests/support/recording_surface.h"
#include "tests/support/recording_view.h"

namespace {

using Line = RecordingSurface::Line;
using Text = RecordingSurface::Text;

class AutoLength : public ::testing::Test {
protected:
    AutoLength() {
        m.size = 3;
        m.pictureLoaded();
        m.autoLengthMeasurement(view);
    }
    void found(int x, int y, const std::vector<QPoint>& midline, double fullLength) {
        RecordDetail detail;
        detail.length = fullLength;
        m.autoLengthClick(x, y, midline, detail, surface, view);
    }

    Measurement m;
    RecordingSurface surface;
    RecordingView view;
};

TEST_F(AutoLength, IsAModeOfItsOwnThatBeginsANewMeasurement) {
    EXPECT_EQ(m.chosenMode, Mode::AutoLength);
    EXPECT_FALSE(m.messserie);
    EXPECT_FALSE(m.counting);
    EXPECT_EQ(effectiveMode(m), Mode::AutoLength);
    EXPECT_EQ(modeText(m), "Mode: Auto Length, object 1: click on it to measure it along its body");
    EXPECT_EQ(view.replicate, "R1");
    m.seriesMeasurement(view);
    EXPECT_EQ(m.mode(), Mode::Series) << "another mode command ends it";
}

TEST_F(AutoLength, DrawsTheMidlineBothCrossHairsAndTheNumber) {
    view.replicate = QStringLiteral("R4");
    found(22, 11, {{10, 10}, {20, 12}, {40, 12}}, 30.5);
    const std::vector<Line> midline(surface.lines.begin(), surface.lines.begin() + 2);
    EXPECT_EQ(midline, (std::vector<Line>{{{10, 10}, {20, 12}}, {{20, 12}, {40, 12}}}));
    EXPECT_EQ(surface.lines.size(), 2u + 8u) << "two segments and two cross-hairs of four arms";
    const auto pixels = surface.colouredPixels();
    for (const QPoint end : {QPoint(10, 10), QPoint(40, 12)}) {
        EXPECT_TRUE(pixels.count({end.x() - 2, end.y()}));
        EXPECT_TRUE(pixels.count({end.x(), end.y() + 2}));
    }
    EXPECT_EQ(surface.texts, (std::vector<Text>{{{45, 17}, QStringLiteral("1")}}));

    ASSERT_EQ(m.number, 1);
    const tanimal& r = m.animals[0];
    EXPECT_EQ(r.number, 1);
    EXPECT_EQ(r.length, 30);  // whole pixels, cut as a click's are
    EXPECT_EQ(r.s_x, 10);
    EXPECT_EQ(r.s_y, 10);
    EXPECT_EQ(r.e_x, 40);
    EXPECT_EQ(r.e_y, 12);
    EXPECT_EQ(r.rep, "R4");
    EXPECT_EQ(view.row(1), "1|R4|30|0");
    EXPECT_EQ(view.x, "x: 22");
    EXPECT_EQ(view.y, "y: 11");
    EXPECT_EQ(view.count, "1");
    EXPECT_EQ(view.length, "30");
}

// Pixels of the view, millimetres of the scan: in a 2x reduced view a body of 250.6 full-size
// pixels is 125 displayed pixels, and at a preset of 24 px/mm of the scan 10.44 mm.
TEST_F(AutoLength, SizesComeFromTheFullSizeLengthAndTheCalibrationsScale) {
    m.pictureShown(2);
    m.putCalibrationInForce(24, QStringLiteral("Flatbed"));
    found(0, 0, {{0, 0}, {125, 0}}, 250.6);
    EXPECT_EQ(m.animals[0].length, 125);
    EXPECT_EQ(m.animals[0].size, 10.44);  // 250.6 / 24 = 10.4417
    m.pictureShown(1);
    m.putCalibrationInForce(11);
    m.standardScale = 2;  // as a Standard measured in the 2x view leaves it: 22 px/mm of the scan
    found(0, 0, {{0, 0}, {250, 0}}, 250.6);
    EXPECT_EQ(m.animals[1].length, 250);
    EXPECT_EQ(m.animals[1].size, 11.39);  // 250.6 / 22 = 11.3909
}

TEST_F(AutoLength, ObjectsAreNumberedOneAfterAnother) {
    for (int i = 0; i < 3; ++i)
        found(0, 0, {{0, 10 * i}, {50 + i, 10 * i}}, 50 + i);
    EXPECT_EQ(m.number, 3);
    EXPECT_EQ(view.row(3), "3|R1|52|0");
    EXPECT_EQ(surface.texts.back().text, "3");
}

TEST_F(AutoLength, APressThatFindsNothingSaysWhyAndChangesNothingElse) {
    found(0, 0, {{0, 0}, {50, 0}}, 50);
    const MeasurementState before = m;
    const std::size_t lines = surface.lines.size();
    m.autoLengthMissed(300, 200, QStringLiteral("no object here"), view);
    EXPECT_TRUE(m == before);
    EXPECT_EQ(m.number, 1);
    EXPECT_EQ(m.anzahl_klicks, 1);
    EXPECT_EQ(surface.lines.size(), lines);
    EXPECT_TRUE(view.messages.empty());
    EXPECT_EQ(view.length, "no object here");
    EXPECT_EQ(view.x, "x: 300");
    EXPECT_EQ(m.history().steps(), 1u) << "nothing to take back";
}

TEST_F(AutoLength, UndoAndRedoTakeItBackAndBringItBack) {
    found(0, 0, {{0, 0}, {50, 0}}, 50);
    const MeasurementState one = m;
    const RecordingView::Shown shownOne = view.now();
    found(5, 5, {{0, 20}, {70, 20}}, 70.2);
    const MeasurementState two = m;
    m.undo(view);
    EXPECT_TRUE(m == one);
    EXPECT_TRUE(view.now() == shownOne);
    m.redo(view);
    EXPECT_TRUE(m == two);
    EXPECT_EQ(view.row(2), "2|R1|70|0");
}

TEST_F(AutoLength, AZeroCalibrationFailsAsAClickDoes) {
    m.putCalibrationInForce(0);
    EXPECT_THROW(found(0, 0, {{0, 0}, {50, 0}}, 50), Error);
    EXPECT_EQ(m.number, 1);
    EXPECT_EQ(view.rowCount, 5) << "no table row for the failed record";
    EXPECT_TRUE(m.canUndo());
}

}  // namespace

namespace {

// Each step has the name the Edit menu shows; what undo and redo would take follows them.
TEST(StepNames, AClickAndAnObjectFoundAreStepsOfTheirOwnName) {
    Measurement m;
    RecordingSurface surface;
    RecordingView view;
    EXPECT_EQ(m.undoName(), QString());
    m.seriesMeasurement(view);
    m.click(1, 1, surface, view);
    EXPECT_EQ(m.undoName(), QStringLiteral("Click"));
    m.autoLengthMeasurement(view);
    RecordDetail detail;
    detail.length = 10;
    m.autoLengthClick(5, 5, {{0, 0}, {10, 0}}, detail, surface, view);
    m.autoLengthClick(5, 9, {{0, 4}, {10, 4}}, detail, surface, view);
    EXPECT_EQ(m.undoName(), QStringLiteral("Auto Length"));
    EXPECT_EQ(m.redoName(), QString());
    m.undo(view);
    EXPECT_EQ(m.redoName(), QStringLiteral("Auto Length"));
    EXPECT_EQ(m.undoName(), QStringLiteral("Auto Length"));
    m.undo(view);
    EXPECT_EQ(m.undoName(), QString()) << "the mode command began a new history";
}

// A record keeps how and where it was measured, in full-size pixels, through undo and redo.
TEST(RecordDetails, SayHowAndWhereInFullSizePixels) {
    Measurement m;
    RecordingSurface surface;
    RecordingView view;
    m.pictureLoaded();
    m.pictureShown(2.5);  // the reduced view of a picture 2.5 times larger
    m.seriesMeasurement(view);
    m.click(10, 10, surface, view);
    m.click(13, 14, surface, view);  // 5 pixels of the view: 12.5 of the scan
    ASSERT_EQ(m.number, 1);
    const RecordDetail& series = *m.animals[0].detail;
    EXPECT_EQ(series.method, RecordDetail::Method::Series);
    EXPECT_EQ(series.path, (std::vector<QPointF>{{25, 25}, {32.5, 35}}));
    EXPECT_DOUBLE_EQ(series.length, 12.5);

    // Single Measurement: the exact running length, where the Pixels column cuts each segment.
    m.pictureShown(1);
    m.singleMeasurement(false, nullptr, view);
    m.click(0, 0, surface, view);
    m.click(1, 1, surface, view);
    m.click(2, 2, surface, view);
    ASSERT_EQ(m.number, 3);
    EXPECT_EQ(m.animals[2].length, 2) << "1 + 1 for two diagonal steps";
    EXPECT_EQ(m.animals[2].detail->method, RecordDetail::Method::Click);
    EXPECT_DOUBLE_EQ(m.animals[2].detail->length, 2 * std::sqrt(2.0));

    // Auto Length: what the tool found, as found.
    m.autoLengthMeasurement(view);
    RecordDetail found;
    found.path = {{100.5, 200}, {180.25, 260}};
    found.press = {140, 230};
    found.length = 99.75;
    found.outline = {{100, 195}, {185, 265}, {95, 205}};
    found.area = 1234;
    m.autoLengthClick(140, 230, {{100, 200}, {180, 260}}, found, surface, view);
    RecordDetail expected = found;
    expected.method = RecordDetail::Method::Auto;
    EXPECT_EQ(*m.animals[0].detail, expected);
    m.undo(view);
    EXPECT_EQ(m.number, 0);
    m.redo(view);
    ASSERT_EQ(m.number, 1);
    EXPECT_EQ(*m.animals[0].detail, expected);
}

}  // namespace
