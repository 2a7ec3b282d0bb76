/*
 * Clicks on the picture and checks what is left behind: the pixels of cross-hairs, segments and
 * numbers, the rows of the data window's table, the readouts and the messages. In a series, two
 * clicks make an object, and its length in pixels goes to column 2 of its row. Several tests set
 * the measurement's mklick to 1 first, so that the next click begins a pair whatever went before.
 * Others set Edit1 to 1, which turns the cross-hairs off and leaves the other drawing to be
 * examined alone.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "tests/gui/app_fixture.h"
#include "tests/gui/surface_text.h"

namespace {

using Clicks = AppFixture;

const QColor navy(0, 0, 128);

TEST_F(Clicks, TheFirstClickMakesTheReadoutsVisible) {
    Form1->Seriesmeasurment();
    // isHidden() tells the label's own state; isVisible() would also be false while the window
    // around it is not shown.
    EXPECT_TRUE(Form3->Label5->isHidden());  // texts set, still hidden
    click(30, 40);
    for (QLabel* l : {Form3->Label1, Form3->Label2, Form3->Label6, Form3->Label5, Form3->Label7,
                      Form3->Label3}) {
        EXPECT_FALSE(l->isHidden());
    }
    EXPECT_EQ(Form3->Label1->text(), "x: 30");
    EXPECT_EQ(Form3->Label2->text(), "y: 40");
    EXPECT_EQ(Form3->Label5->text(), "1");
    EXPECT_EQ(Form3->Label3->text(), "0");
}

TEST_F(Clicks, CountingFirstShowsTheLengthReadoutWithItsInitialText) {
    Form1->Counting1Click();
    click(30, 40, Qt::RightButton);
    EXPECT_FALSE(Form3->Label3->isHidden());
    // Counting measures no length, so nothing has replaced the text the label began with.
    EXPECT_EQ(Form3->Label3->text(), "Label3");
    EXPECT_EQ(Form3->Label5->text(), "1");
}

TEST_F(Clicks, CrossHairOnTheRealPicture) {
    Form1->Counting1Click();
    click(50, 40);
    // A reference to the displayed picture, not a snapshot: the checks after the later clicks rely
    // on it showing their drawing too.
    const QImage& p = shown();
    // The arms cover 41 to 49 and 51 to 59 across, and 31 to 39 and 41 to 49 down. The centre and
    // the pixels at distance 10 stay white.
    for (int d = 1; d <= 9; ++d) {
        EXPECT_EQ(p.pixelColor(50 - d, 40), navy) << d;
        EXPECT_EQ(p.pixelColor(50 + d, 40), navy) << d;
        EXPECT_EQ(p.pixelColor(50, 40 - d), navy) << d;
        EXPECT_EQ(p.pixelColor(50, 40 + d), navy) << d;
    }
    EXPECT_EQ(p.pixelColor(50, 40), QColor(Qt::white));
    for (const QPoint end : {QPoint(40, 40), QPoint(60, 40), QPoint(50, 30), QPoint(50, 50)}) {
        EXPECT_EQ(p.pixelColor(end), QColor(Qt::white)) << end.x() << "," << end.y();
    }
    EXPECT_EQ(p.pixelColor(49, 39), QColor(Qt::white));

    // Size 0: only the four neighbours; size 1: nothing at all.
    Form1->Edit1->setText(QStringLiteral("0"));
    click(100, 100);
    EXPECT_EQ(p.pixelColor(99, 100), navy);
    EXPECT_EQ(p.pixelColor(101, 100), navy);
    EXPECT_EQ(p.pixelColor(100, 99), navy);
    EXPECT_EQ(p.pixelColor(100, 101), navy);
    EXPECT_EQ(p.pixelColor(98, 100), QColor(Qt::white));
    EXPECT_EQ(p.pixelColor(100, 100), QColor(Qt::white));
    Form1->Edit1->setText(QStringLiteral("1"));
    // p follows the next click, so comparing needs a separate copy.
    const QImage before = p.copy();
    click(110, 110);
    EXPECT_EQ(p, before);
}

TEST_F(Clicks, ASegmentColoursItsFirstPointAndNotItsLast) {
    Form1->Edit1->setText(QStringLiteral("1"));  // no cross-hairs in the way
    Form1->Seriesmeasurment();
    theMeasurement().mklick = 1;
    click(10, 10);
    click(40, 31);
    const QImage& p = shown();
    EXPECT_EQ(p.pixelColor(10, 10), navy);
    EXPECT_EQ(p.pixelColor(40, 31), QColor(Qt::white));
    int coloured = 0;
    for (int y = 0; y < p.height(); ++y) {
        // Stops short of the object's number, which is written 5 pixels right of the second click,
        // at x = 45, and could add navy pixels of its own.
        for (int x = 0; x < 44; ++x)
            coloured += p.pixelColor(x, y) == navy;
    }
    // The line runs 30 across and 21 down, so it takes one step per column; column 40, its last
    // point, is left out.
    EXPECT_EQ(coloured, 30);  // one pixel per column from 10 to 39
}

// Series objects on a coloured picture, without cross-hairs, in a font and colour of their own.
class SeriesNumbers : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // A colour other than white and navy, so that the white box behind a number stands out
        // from the picture.
        QImage picture(300, 200, QImage::Format_RGB32);
        picture.fill(kPicture);
        Form2->showPicture(picture);
        Form1->Edit1->setText(QStringLiteral("1"));
        Form1->Seriesmeasurment();
        theMeasurement().mklick = 1;
    }
    // The second click of an object at (x, 60) after its first at (x, 10); checks the number
    // written at (x + 5, 65) and the pixels around its box.
    void checkObject(int x, const QString& number) {
        click(x, 10);
        // Taken after the first click, so the comparison sees only what the second one draws.
        const QImage before = shown().copy();
        click(x, 60);
        const QPoint at(x + 5, 65);
        // The compared area reaches 3 pixels beyond the box, to x + 2 on the left. The segment
        // runs down column x and so stays outside it.
        const QRect box = surfaceTextBox(before, at, number);
        EXPECT_EQ(differenceWithin(shown(), withSurfaceText(before, at, number),
                                   box.adjusted(-3, -3, 3, 3)),
                  "")
            << "number " << number.toStdString();
        // The box's white begins exactly at this point, and the pixel diagonally before it keeps
        // the picture's colour.
        EXPECT_EQ(shown().pixelColor(at), QColor(Qt::white));
        EXPECT_EQ(shown().pixelColor(at - QPoint(1, 1)), kPicture);
    }
    static inline const QColor kPicture{180, 200, 220};
    // As a member it exists before SetUp() runs and lasts until the fixture is destroyed, so it
    // covers the drawing and the expected text alike.
    DistinctTextStyle style;
};

TEST_F(SeriesNumbers, AreWrittenBesideTheEndOfEachObject) {
    checkObject(10, QStringLiteral("1"));
    EXPECT_EQ(Form3->tableCell(0, 1), "1");
    EXPECT_EQ(Form3->tableCell(2, 1), "50");
    // Objects 2 to 11, at x = 40 to 220, bring the count up to the first checked number with two
    // different digits.
    for (int i = 2; i <= 11; ++i) {
        click(20 * i, 10);
        click(20 * i, 60);
    }
    checkObject(240, QStringLiteral("12"));
    EXPECT_EQ(Form3->tableCell(0, 12), "12");
}

TEST_F(Clicks, TheTableAfterANewMeasurement) {
    Form1->Seriesmeasurment();
    theMeasurement().mklick = 1;
    for (int i = 0; i < 5; ++i) {
        click(0, 10 * i);
        click(10 + i, 10 * i);
    }
    // Five objects and the heading row. The last object runs from 0 to 14, hence its 14 pixels.
    EXPECT_EQ(Form3->tableRowCount(), 6);
    EXPECT_EQ(Form3->tableCell(2, 5), "14");
    Form1->Seriesmeasurment();
    EXPECT_EQ(Form3->tableRowCount(), 6);  // rows of the earlier measurement stay
    // Ten clicks made five whole pairs, so this one begins a new pair without mklick being set.
    // Completing the object cuts the table to the heading and one row.
    click(0, 100);
    click(0, 107);
    EXPECT_EQ(Form3->tableRowCount(), 2);
    EXPECT_EQ(Form3->tableCell(0, 1), "1");
    EXPECT_EQ(Form3->tableCell(1, 1), "R1");
    EXPECT_EQ(Form3->tableCell(2, 1), "7");
    EXPECT_EQ(Form3->tableCell(3, 1), "0");
}

TEST_F(Clicks, TypedAndCompletedReplicateLabels) {
    Form1->Seriesmeasurment();
    theMeasurement().mklick = 1;
    activate(Form3);
    QComboBox* combo = Form3->Combo_replikate;
    combo->setFocus();
    combo->clearEditText();
    // The key arrives as a small r. The completion adds the 1 and selects it, so further typing
    // would replace it.
    QTest::keyClick(combo, Qt::Key_R);
    EXPECT_EQ(combo->currentText(), "r1");
    EXPECT_EQ(combo->lineEdit()->selectedText(), "1");
    QTest::keyClick(combo, Qt::Key_Return);  // finishing the edit keeps the typed case
    activate(Form2);
    EXPECT_EQ(combo->currentText(), "r1");
    click(0, 0);
    click(0, 5);
    EXPECT_EQ(Form3->tableCell(1, 1), "r1");

    combo->clearEditText();
    QTest::keyClicks(combo, QStringLiteral("X7"));
    EXPECT_EQ(combo->currentText(), "X7");
    click(0, 10);
    click(0, 15);
    EXPECT_EQ(Form3->tableCell(1, 2), "X7");
    // animals counts from 0 and the table has a heading in row 0, so the second object is
    // animals[1] but row 2.
    EXPECT_EQ(theMeasurement().animals[1].rep, "X7");
    EXPECT_EQ(combo->count(), 13);  // typed labels are not added as items
}

// What the data window makes of a calibration (its arithmetic is the measurement's): the message
// in a plain box, not as an error; the references stay in the table until the next object, which
// is measured in millimetres and overwrites row 1.
TEST_F(Clicks, CalibrationMessageAndTheTableAfterIt) {
    Form1->Standard1Click();
    theMeasurement().mklick = 1;
    // Three references of 12 pixels each, six clicks in all, complete the calibration.
    for (int i = 0; i < 3; ++i) {
        click(0, 20 * i);
        click(12, 20 * i);
    }
    EXPECT_EQ(messages.messages, std::vector<QString>{"1 mm equals 12 pixels"});
    EXPECT_TRUE(messages.errors.empty());
    ASSERT_EQ(Form3->tableRowCount(), 4);
    for (int row = 1; row <= 3; ++row) {
        EXPECT_EQ(Form3->tableCell(0, row), QString::number(row));
        EXPECT_EQ(Form3->tableCell(2, row), "12");
        EXPECT_EQ(Form3->tableCell(3, row), "0");
    }
    click(0, 80);
    click(50, 80);
    ASSERT_EQ(Form3->tableRowCount(), 2);
    EXPECT_EQ(Form3->tableCell(0, 1), "1");
    EXPECT_EQ(Form3->tableCell(2, 1), "50");
    // 50 pixels at 12 to the millimetre are 4.1666..., shown with two decimals.
    EXPECT_EQ(Form3->tableCell(3, 1), "4.17");
    EXPECT_EQ(messages.messages.size(), 1u);
}

TEST_F(Clicks, AZeroCalibrationIsReportedAndTheNextClickStillWorks) {
    Form1->Seriesmeasurment();
    theMeasurement().mklick = 1;
    // Sets up a finished calibration of length zero directly, so that the size of the next object
    // is divided by zero.
    theMeasurement().std = true;
    theMeasurement().standard.length = 0;
    click(0, 0);
    click(0, 9);
    ASSERT_EQ(messages.errors.size(), 1u);
    EXPECT_EQ(messages.errors[0], "Floating point division by zero.");
    // The object keeps its number although its size could not be computed.
    EXPECT_EQ(theMeasurement().number, 1);
    theMeasurement().std = false;
    click(50, 50);
    EXPECT_EQ(Form3->Label1->text(), "x: 50");
}

TEST_F(Clicks, ShortcutsWorkFromTheImageWindow) {
    activate(Form2);
    // The keys go to Form2 while the menu actions are reached through Form1, so the shortcuts must
    // work across windows.
    QTest::keyClick(Form2, Qt::Key_4, Qt::ControlModifier);
    EXPECT_TRUE(theMeasurement().counting);
    QTest::keyClick(Form2, Qt::Key_2, Qt::ControlModifier);
    EXPECT_TRUE(theMeasurement().messserie);
    EXPECT_FALSE(theMeasurement().counting);
}

TEST_F(Clicks, APressRepaintsOnlyWhatItDrew) {
    // The control asks for the rectangles it drew on, not for the whole picture.
    PaintProbe probe;
    Form2->Image1->setAutoSize(false);
    Form2->Image1->setAreaSize(QSize(600, 600));
    QImage white(600, 600, QImage::Format_RGB32);
    white.fill(Qt::white);
    Form2->showPicture(white);
    // Delivers the paint events of the new picture before the probe is installed; otherwise it
    // would record a repaint of the whole area.
    QCoreApplication::processEvents();
    Form2->Image1->installEventFilter(&probe);
    Form1->Counting1Click();
    click(300, 300);
    // Lets the repaint requested by the click arrive, since Qt delivers update requests through
    // the event loop.
    QCoreApplication::processEvents();
    ASSERT_FALSE(probe.rects.empty());
    for (const QRect& r : probe.rects) {
        // The rectangle spans 288 to 312 both ways, 12 pixels around the click. The arms reach 9,
        // which leaves 3 to spare.
        EXPECT_TRUE(QRect(288, 288, 25, 25).contains(r))
            << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    }
}

}  // namespace
