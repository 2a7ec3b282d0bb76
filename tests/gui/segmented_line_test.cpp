// Segmented Line in the image window: presses place points shown over the picture, a double
// click or Enter records one line, Backspace takes a point back, Escape the whole line; zoom works
// while tracing, and another mode or picture drops what was traced.

#include <QTest>
#include <cmath>

#include "image/segmented_line_tool.h"
#include "measurement/modes.h"
#include "tests/gui/app_fixture.h"

namespace {

class SegmentedLine : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        Form2->showPicture(whitePicture(400, 300));
        Form1->modeAction(Mode::SegmentedLine)->trigger();
        settle();
        activate(Form2);
        Form2->ScrollBox->setFocus();
    }
    static QWidget* control() { return Form2->Image1; }
    static const std::vector<QPoint>& traced() {
        return static_cast<SegmentedLineTool*>(Form2->currentTool())->points();
    }
    static void press(QPoint at) { QTest::mouseClick(control(), Qt::LeftButton, {}, at); }
    static void key(Qt::Key k) { QTest::keyClick(Form2->ScrollBox, k); }
};

TEST_F(SegmentedLine, PointsAreShownOverThePictureUntilADoubleClickRecordsThem) {
    ASSERT_EQ(Form2->currentTool(), Form2->tool(ToolKind::SegmentedLine));
    press({10, 10});
    press({40, 50});
    press({40, 150});
    EXPECT_EQ(traced(), (std::vector<QPoint>{{10, 10}, {40, 50}, {40, 150}}));
    EXPECT_EQ(theMeasurement().number, 0) << "nothing recorded while tracing";
    // Shown on the screen, but not in the picture.
    const QImage screen = Form2->Image1->grab(QRect(0, 0, 400, 300)).toImage();
    EXPECT_NE(screen.pixelColor(40, 100), QColor(Qt::white));
    EXPECT_EQ(Form2->displayedPicture().pixelColor(40, 100), QColor(Qt::white));
    // A double click: the press of its first click, then the double click itself.
    press({100, 150});
    QTest::mouseDClick(control(), Qt::LeftButton, {}, QPoint(100, 150));
    ASSERT_EQ(theMeasurement().number, 1);
    const tanimal& r = theMeasurement().animals[0];
    EXPECT_EQ(r.length, 50 + 100 + 60);
    EXPECT_EQ(QPoint(r.e_x, r.e_y), QPoint(100, 150));
    EXPECT_TRUE(traced().empty());
    // Now drawn into the picture, as a series object.
    EXPECT_NE(Form2->displayedPicture().pixelColor(40, 100), QColor(Qt::white));
    EXPECT_EQ(Form1->UndoClick->text(), QStringLiteral("Undo Segmented Line"));
}

TEST_F(SegmentedLine, EnterEndsBackspaceTakesAPointBackEscapeTheLine) {
    press({10, 10});
    key(Qt::Key_Return);
    EXPECT_EQ(theMeasurement().number, 0) << "one point is no line";
    press({10, 110});
    press({200, 200});
    key(Qt::Key_Backspace);
    EXPECT_EQ(traced(), (std::vector<QPoint>{{10, 10}, {10, 110}}));
    key(Qt::Key_Return);
    ASSERT_EQ(theMeasurement().number, 1);
    EXPECT_EQ(theMeasurement().animals[0].length, 100);
    press({50, 50});
    press({60, 60});
    key(Qt::Key_Escape);
    EXPECT_TRUE(traced().empty());
    key(Qt::Key_Return);
    EXPECT_EQ(theMeasurement().number, 1);
}

TEST_F(SegmentedLine, ZoomAndPanKeepTheLineAnotherModeDropsIt) {
    press({10, 10});
    Form1->zoomIn();
    press({81, 21});  // at 200 %: pixel (40, 10)
    EXPECT_EQ(traced(), (std::vector<QPoint>{{10, 10}, {40, 10}}));
    Form1->zoomActualSize();
    EXPECT_EQ(traced().size(), 2u);
    Form1->Seriesmeasurment();
    Form1->modeAction(Mode::SegmentedLine)->trigger();
    EXPECT_TRUE(traced().empty());
    press({1, 1});
    Form2->showPicture(whitePicture(400, 300));
    EXPECT_TRUE(traced().empty());
}

}  // namespace
