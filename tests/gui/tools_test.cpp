// Presses on the picture go to the image window's one current tool, the tool of the mode in
// force; the view keeps its own presses (panning). Every mode is one row of the mode table, and
// the menu item, its check, the line under the picture and the tool all come from that row.

#include <QAction>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <memory>
#include <vector>

#include "measurement/in_force.h"
#include "measurement/modes.h"
#include "tests/gui/app_fixture.h"

namespace {

// A tool that keeps what reached it, takes Return, and draws a red square over pixel (10, 10).
class RecordingTool : public ImageTool {
public:
    struct Log {
        std::vector<ToolPress> presses;
        std::vector<QPoint> moves;
        std::vector<QPoint> releases;
        std::vector<int> keys;
        int leaves = 0;
    };
    explicit RecordingTool(Log& log) : log_(log) {}
    void press(const ToolPress& press) override { log_.presses.push_back(press); }
    void move(QPoint pixel, Qt::MouseButtons buttons) override {
        if (buttons != Qt::NoButton)
            log_.moves.push_back(pixel);
    }
    void release(QPoint pixel, Qt::MouseButton) override { log_.releases.push_back(pixel); }
    bool key(int key, Qt::KeyboardModifiers) override {
        log_.keys.push_back(key);
        return key == Qt::Key_Return;
    }
    void paintOverlay(QPainter& painter, const QRect&, const ImageControl& control) const override {
        painter.fillRect(control.screenRect(QRect(10, 10, 1, 1)), Qt::red);
    }
    void leave() override { ++log_.leaves; }

private:
    Log& log_;
};

class Tools : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        Form2->showPicture(whitePicture(200, 100));
        Form2->installTool(ToolKind::AutoLength, std::make_unique<RecordingTool>(log));
        Form1->AutoLength1Click();
        settle();
        ASSERT_EQ(Form2->currentTool(), Form2->tool(ToolKind::AutoLength));
    }
    static QWidget* control() { return Form2->Image1; }
    RecordingTool::Log log;
};

TEST_F(Tools, EveryButtonAndDoubleClickReachesTheToolAtThePixelHit) {
    Form2->Image1->setZoom(Zoom::fromStep(1));  // 200 %: screen (41, 21) shows pixel (20, 10)
    QTest::mousePress(control(), Qt::RightButton, Qt::ShiftModifier, QPoint(41, 21));
    QTest::mouseRelease(control(), Qt::RightButton, Qt::ShiftModifier, QPoint(41, 21));
    QTest::mouseDClick(control(), Qt::LeftButton, {}, QPoint(8, 8));
    ASSERT_GE(log.presses.size(), 2u);
    EXPECT_EQ(log.presses.front().pixel, QPoint(20, 10));
    EXPECT_EQ(log.presses.front().button, Qt::RightButton);
    EXPECT_EQ(log.presses.front().modifiers, Qt::ShiftModifier);
    EXPECT_FALSE(log.presses.front().doubleClick);
    EXPECT_EQ(log.presses.back().pixel, QPoint(4, 4));
    EXPECT_TRUE(log.presses.back().doubleClick) << "the second press of a double click";
    EXPECT_EQ(log.releases.front(), QPoint(20, 10));
    EXPECT_EQ(theMeasurement().anzahl_klicks, 0) << "no click processing";
}

TEST_F(Tools, DragsAndKeysReachTheToolAndPanningNever) {
    QTest::mousePress(control(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(control(), QPoint(30, 40));
    QTest::mouseRelease(control(), Qt::LeftButton, {}, QPoint(30, 40));
    EXPECT_EQ(log.moves, (std::vector<QPoint>{{30, 40}}));
    EXPECT_EQ(log.releases, (std::vector<QPoint>{{30, 40}}));

    activate(Form2);
    Form2->ScrollBox->setFocus();
    QTest::keyClick(Form2->ScrollBox, Qt::Key_Return);
    EXPECT_EQ(log.keys, (std::vector<int>{Qt::Key_Return}));

    // A middle drag and a left drag with Space held move the picture: no press of theirs.
    log.presses.clear();
    QTest::keyPress(Form2->ScrollBox, Qt::Key_Space);
    QTest::mousePress(control(), Qt::LeftButton, {}, QPoint(50, 50));
    QTest::mouseRelease(control(), Qt::LeftButton, {}, QPoint(50, 50));
    QTest::keyRelease(Form2->ScrollBox, Qt::Key_Space);
    EXPECT_TRUE(log.presses.empty());
    // A middle press that is not dragged is a press, given at its release.
    QTest::mousePress(control(), Qt::MiddleButton, {}, QPoint(60, 30));
    QTest::mouseRelease(control(), Qt::MiddleButton, {}, QPoint(60, 30));
    ASSERT_EQ(log.presses.size(), 1u);
    EXPECT_EQ(log.presses[0].button, Qt::MiddleButton);
    EXPECT_EQ(log.presses[0].pixel, QPoint(60, 30));
}

TEST_F(Tools, TheOverlayIsDrawnOverThePictureNotIntoIt) {
    const QImage shown = Form2->Image1->grab(QRect(0, 0, 20, 20)).toImage();
    EXPECT_EQ(shown.pixelColor(10, 10), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(11, 10), QColor(Qt::white));
    EXPECT_EQ(Form2->displayedPicture().pixelColor(10, 10), QColor(Qt::white));
}

TEST_F(Tools, AnotherModeOrAnotherPictureEndsTheToolsTurn) {
    Form2->showPicture(whitePicture(200, 100));
    EXPECT_EQ(log.leaves, 1) << "what it showed belongs to the picture it was shown on";
    Form1->Seriesmeasurment();
    EXPECT_EQ(log.leaves, 2);
    EXPECT_EQ(Form2->currentTool(), Form2->tool(ToolKind::Clicks));
    QTest::mouseClick(control(), Qt::LeftButton, {}, QPoint(7, 7));
    EXPECT_TRUE(log.presses.empty());
    EXPECT_EQ(theMeasurement().anzahl_klicks, 1) << "the click tool processed it";
}

// The table decides everything about a mode: its menu item (caption, Ctrl+key), the item's check,
// the line under the picture and the tool its presses go to.
TEST_F(Tools, EachModeIsOneRowOfTheTable) {
    // The modes are the checked items; commands that begin no mode follow them.
    std::vector<QAction*> items;
    for (QAction* action : Form1->Measurement1->actions()) {
        if (action->isCheckable())
            items.push_back(action);
    }
    EXPECT_EQ(Form1->Measurement1->actions().mid(0, int(items.size())),
              QList<QAction*>(items.begin(), items.end()));
    ASSERT_EQ(items.size(), modeRows().size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const ModeRow& row = modeRows()[i];
        QAction* item = items[i];
        EXPECT_EQ(item->text(), QString::fromLatin1(row.caption));
        EXPECT_EQ(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key(row.key)));
        item->trigger();
        settle();
        EXPECT_EQ(theMeasurement().mode(), row.mode) << row.caption;
        EXPECT_TRUE(item->isChecked()) << row.caption;
        EXPECT_EQ(Form2->ModeReadout->text(), row.text(theMeasurement())) << row.caption;
        EXPECT_EQ(Form2->currentTool(), Form2->tool(row.tool)) << row.caption;
    }
}

}  // namespace
