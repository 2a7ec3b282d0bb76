// Auto Length as the measurement sees it: a found midline is drawn and recorded as a series
// object, in the displayed picture's pixels, with its size from the full-size length; a press
// that finds nothing says why and changes nothing else; both come back with undo and redo.

#include <gtest/gtest.h>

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
        m.autoLengthClick(x, y, midline, fullLength, surface, view);
    }

    Measurement m;
    RecordingSurface surface;
    RecordingView view;
};

TEST_F(AutoLength, IsAModeOfItsOwnThatBeginsANewMeasurement) {
    EXPECT_TRUE(m.autoLength);
    EXPECT_FALSE(m.messserie);
    EXPECT_FALSE(m.counting);
    EXPECT_EQ(effectiveMode(m), EffectiveMode::AutoLength);
    EXPECT_EQ(modeText(m), "Mode: Auto Length, object 1: click on it to measure it along its body");
    EXPECT_EQ(view.replicate, "R1");
    m.seriesMeasurement(view);
    EXPECT_FALSE(m.autoLength) << "another mode command ends it";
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
    m.undoClick(view);
    EXPECT_TRUE(m == one);
    EXPECT_TRUE(view.now() == shownOne);
    m.redoClick(view);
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
