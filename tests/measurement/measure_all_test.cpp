// Measure All as the measurement sees it: a mode that begins a new measurement once and then
// numbers on, and the objects accepted in a review recorded as Auto Length records one, all of
// them one step that undo takes back and redo brings back whole.

#include <gtest/gtest.h>

#include <vector>

#include "measurement/in_force.h"
#include "measurement/measurement.h"
#include "tests/support/printers.h"
#include "tests/support/recording_surface.h"
#include "tests/support/recording_view.h"

namespace {

// Object i: pressed at (10 + i, 20 + i), its midline from (i, 2i) to (i + 30, 2i + 40) in the
// displayed picture, 50 + i / 4 full-size pixels long.
MeasuredBody body(int i) {
    MeasuredBody b;
    b.press = QPoint(10 + i, 20 + i);
    b.midline = {QPoint(i, 2 * i), QPoint(i + 15, 2 * i + 20), QPoint(i + 30, 2 * i + 40)};
    b.detail.path = {QPointF(i, 2 * i), QPointF(i + 30, 2 * i + 40)};
    b.detail.press = QPointF(b.press);
    b.detail.length = 50 + i / 4.0;
    return b;
}

std::vector<MeasuredBody> bodies(int first, int count) {
    std::vector<MeasuredBody> all;
    for (int i = first; i < first + count; ++i)
        all.push_back(body(i));
    return all;
}

class MeasureAll : public ::testing::Test {
protected:
    MeasureAll() {
        m.size = 3;
        m.pictureLoaded();
        m.seriesMeasurement(view);
        m.click(1, 1, surface, view);
        m.click(9, 1, surface, view);  // a series record before Measure All
        view.replicate = QStringLiteral("R5");
        m.measureAllMeasurement(view);
        surface.clear();
    }
    Measurement m;
    RecordingSurface surface;
    RecordingView view;
};

TEST_F(MeasureAll, BeginsANewMeasurementOnceAndThenNumbersOn) {
    EXPECT_EQ(m.mode(), Mode::MeasureAll);
    EXPECT_EQ(m.number, 0) << "a new measurement, as Auto Length begins one";
    EXPECT_EQ(view.replicate, "R1");
    EXPECT_FALSE(m.canUndo()) << "a new history";
    EXPECT_EQ(modeText(m),
              "Mode: Measure All, objects from 1: Ctrl+6 finds every object; a click measures one");
    m.measureAllAccepted(bodies(0, 3), surface, view);
    view.replicate = QStringLiteral("R2");
    // The command again (the next picture, say): the measurement goes on.
    m.measureAllMeasurement(view);
    EXPECT_EQ(m.number, 3);
    EXPECT_EQ(view.replicate, "R2");
    EXPECT_TRUE(m.canUndo());
    m.measureAllAccepted(bodies(3, 2), surface, view);
    EXPECT_EQ(m.number, 5);
    EXPECT_EQ(view.row(4), "4|R2|50|0");
    EXPECT_EQ(modeText(m),
              "Mode: Measure All, objects from 6: Ctrl+6 finds every object; a click measures one");
    m.seriesMeasurement(view);
    EXPECT_EQ(m.mode(), Mode::Series) << "another mode command ends it";
}

TEST_F(MeasureAll, TwoThousandObjectsAreOneStepThatUndoAndRedoTakeWhole) {
    m.measureAllAccepted(bodies(0, 3), surface, view);
    view.replicate = QStringLiteral("R2");
    const MeasurementState three = m;
    const RecordingView::Shown shownThree = view.now();
    m.measureAllAccepted(bodies(3, 2000), surface, view);
    ASSERT_EQ(m.number, 2003);
    EXPECT_EQ(m.undoName(), "Measure All (2000 objects)");
    EXPECT_EQ(m.history().steps(), 2u);
    // Object 2002 (i = 2001): 50 + 2001 / 4 = 550.25 full-size pixels, 550 whole ones.
    EXPECT_EQ(view.row(2002), "2002|R2|550|0");
    EXPECT_EQ(m.animals[2001].s_x, 2001);
    EXPECT_EQ(m.animals[2001].e_y, 2 * 2001 + 40);
    EXPECT_EQ(m.anzahl_klicks, 2003) << "each object a press, as in Auto Length";
    EXPECT_EQ(view.count, "2003");
    EXPECT_EQ(view.x, "x: 2012");
    const MeasurementState all = m;
    const RecordingView::Shown shownAll = view.now();

    m.undo(view);
    EXPECT_TRUE(m == three);
    EXPECT_TRUE(view.now() == shownThree);
    EXPECT_EQ(m.redoName(), "Measure All (2000 objects)");
    EXPECT_EQ(m.undoName(), "Measure All (3 objects)");
    m.redo(view);
    EXPECT_TRUE(m == all);
    EXPECT_TRUE(view.now() == shownAll);
    for (std::size_t i = 0; i < m.animals.size(); ++i) {
        ASSERT_TRUE(m.animals[i].detail);
        EXPECT_EQ(m.animals[i].detail->method, RecordDetail::Method::MeasureAll) << i;
    }
    m.undo(view);
    m.undo(view);
    EXPECT_EQ(m.number, 0);
    EXPECT_FALSE(m.canUndo());
}

TEST_F(MeasureAll, OneObjectIsNamedSoAndNoneIsNoStep) {
    m.measureAllAccepted({}, surface, view);
    EXPECT_FALSE(m.canUndo());
    EXPECT_EQ(m.number, 0);
    EXPECT_TRUE(surface.calls.empty());
    m.measureAllAccepted(bodies(0, 1), surface, view);
    EXPECT_EQ(m.undoName(), "Measure All (1 object)");
    EXPECT_EQ(Measurement::measureAllStepName(57), "Measure All (57 objects)");
}

// The same object found and pressed: the same drawing, record, row and read-outs; only how it
// was found differs. In a 2x reduced view under a preset of 24 px/mm of the scan.
TEST(MeasureAllRecords, AreWhatAutoLengthRecordsOfTheSameBody) {
    struct Run {
        Measurement m;
        RecordingSurface surface;
        RecordingView view;
    };
    Run pressed, found;
    for (Run* r : {&pressed, &found}) {
        r->m.size = 4;
        r->m.pictureLoaded();
        r->m.pictureShown(2);
        r->m.putCalibrationInForce(24, QStringLiteral("Flatbed"));
        r->view.replicate = QStringLiteral("R3");
    }
    MeasuredBody b = body(7);
    b.detail.length = 250.6;  // 125 pixels of the view; 250.6 / 24 = 10.44 mm
    b.detail.outline = {{1, 1}, {40, 1}, {40, 60}};
    b.detail.area = 900;
    pressed.m.autoLengthMeasurement(pressed.view);
    found.m.measureAllMeasurement(found.view);
    pressed.view.replicate = found.view.replicate = QStringLiteral("R3");
    pressed.m.autoLengthClick(b.press.x(), b.press.y(), b.midline, b.detail, pressed.surface,
                              pressed.view);
    found.m.measureAllAccepted({b}, found.surface, found.view);

    EXPECT_EQ(found.surface.calls, pressed.surface.calls);
    ASSERT_EQ(found.m.number, 1);
    EXPECT_EQ(found.m.animals[0], pressed.m.animals[0]);
    EXPECT_EQ(found.m.animals[0].length, 125);
    EXPECT_EQ(found.m.animals[0].size, 10.44);
    EXPECT_TRUE(found.view.now() == pressed.view.now());
    RecordDetail expected = *pressed.m.animals[0].detail;
    EXPECT_EQ(expected.method, RecordDetail::Method::Auto);
    expected.method = RecordDetail::Method::MeasureAll;
    EXPECT_EQ(*found.m.animals[0].detail, expected);
    EXPECT_EQ(expected.pxPerMm, 24);
    EXPECT_EQ(expected.calibration, "preset Flatbed");
}

}  // namespace
