// What Auto Length shows and lets the user steer in the windows: the outline found drawn with the
// midline (undone with it, saved with the picture, in either view), what was left out in the
// length read-out, a press on an object already recorded refused with its number, crossing bodies
// refused, and the sensitivity and setae/spine choices beside the mode's read-out (Shift + press
// raised once). The pictures are drawn with exact geometry (here and by the Auto Length tests'
// real sheets) and put on the clipboard.

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineF>
#include <QMouseEvent>
#include <cmath>
#include <functional>

#include "autolength/body_length.h"
#include "image/auto_length_bar.h"
#include "picture/colour_box.h"
#include "support/body_picture.h"
#include "tests/autolength/real_sheets.h"
#include "tests/gui/app_fixture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr QRgb kRed = 0xFF0000;

// A light sheet of `width` x `height` with each body painted on it in its colour, and the
// scanner's grain over all.
QImage sheetWith(int width, int height, const std::vector<std::pair<BodyShape, QRgb>>& bodies,
                 int mottle = 8) {
    QImage sheet = paperPicture(width, height, QImage::Format_RGB888, Ground::Light);
    for (const auto& [shape, colour] : bodies)
        paintBody(sheet, shape, colour, mottle);
    addGrain(sheet, 2.0);
    return sheet;
}

// The point of the ellipse of `length` x `width` at `degrees` round `centre` at parameter `t`
// (degrees round it from its front), scaled by `scale` from the centre.
QPointF onEllipse(QPointF centre, double length, double width, double degrees, double t,
                  double scale = 1) {
    const double a = degrees * kPi / 180, u = t * kPi / 180;
    const QPointF local(scale * length / 2 * std::cos(u), scale * width / 2 * std::sin(u));
    return centre + QPointF(local.x() * std::cos(a) - local.y() * std::sin(a),
                            local.x() * std::sin(a) + local.y() * std::cos(a));
}

// Whether a pixel of `picture` within `radius` of `p` is `colour`.
bool colourNear(const QImage& picture, QPointF p, QRgb colour, double radius) {
    for (int y = static_cast<int>(std::floor(p.y() - radius));
         y <= static_cast<int>(std::ceil(p.y() + radius)); ++y) {
        for (int x = static_cast<int>(std::floor(p.x() - radius));
             x <= static_cast<int>(std::ceil(p.x() + radius)); ++x) {
            if (!picture.valid(x, y) || QLineF(p, QPointF(x, y)).length() > radius)
                continue;
            if ((picture.pixel(x, y) & 0xFFFFFFu) == colour)
                return true;
        }
    }
    return false;
}

class AutoLengthView : public AppFixture {
protected:
    // `picture` put on display from the clipboard, Auto Length begun on it, the pen red (a new
    // picture's is black).
    void show(const QImage& picture) {
        QGuiApplication::clipboard()->setImage(picture);
        Form1->FromClipboard1Click();
        ASSERT_FALSE(Form1->Bitmap.isNull());
        Form1->AutoLength1Click();
        redPen();
    }
    static void redPen() {
        Form1->ColorBox1->selectName(QStringLiteral("clBlack"));
        Form1->ColorBox1->selectName(QStringLiteral("clRed"));
    }
    // A press at (x, y) of the displayed picture, recorded (a press is measured on a worker and
    // recorded once it ends).
    static void press(QPoint at) {
        Form2->pressed({at});
        Form2->waitForPresses();
    }
    // A click with Shift held at (x, y) of the picture shown at 100 %, as the mouse gives it.
    static void shiftClick(QPoint at) {
        QWidget* control = Form2->Image1;
        const QPointF global = control->mapToGlobal(QPointF(at));
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton,
                          Qt::LeftButton, Qt::ShiftModifier);
        QApplication::sendEvent(control, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton,
                            Qt::NoButton, Qt::ShiftModifier);
        QApplication::sendEvent(control, &release);
        Form2->waitForPresses();
    }
    static QString lengthReadout() { return Form3->Label3->text(); }
    const tanimal& lastRecord() const {
        return theMeasurement().animals[static_cast<std::size_t>(theMeasurement().number - 1)];
    }
};

// An ellipse of 800 x 120 full-size pixels at 25 degrees round (1000, 650) of a 2000 x 1300
// sheet, shown reduced by 2: 400 x 60 round (500, 325).
constexpr double kLength = 800, kWidth = 120, kDegrees = 25;
const QPointF kCentre(1000, 650);

class AutoLengthOutline : public AutoLengthView {
protected:
    void SetUp() override {
        AutoLengthView::SetUp();
        show(sheetWith(
            2000, 1300,
            {{BodyShape::ellipse(kCentre, kLength, kWidth, kDegrees), bodyColour(Ground::Light)}}));
        ASSERT_EQ(Form1->bitmap_klein.size(), QSize(1000, 650));
    }
    // The outline on `picture` drawn at `scale` displayed pixels per full-size pixel: red within a
    // pixel and a half of the ellipse's edge all round (away from its ends, where the
    // cross-hairs are red too), and nowhere a quarter of the half width inside or outside it.
    static void expectTheOutline(const QImage& picture, double scale) {
        const QPointF centre = kCentre * scale;
        for (double t = 0; t < 360; t += 15) {
            if (std::abs(std::cos(t * kPi / 180)) > 0.9)
                continue;
            const QPointF edge = onEllipse(centre, kLength * scale, kWidth * scale, kDegrees, t);
            EXPECT_TRUE(colourNear(picture, edge, kRed, 1.5))
                << "t " << t << " at " << edge.x() << ", " << edge.y();
            if (std::abs(std::sin(t * kPi / 180)) > 0.5) {
                for (const double off : {0.75, 1.25}) {
                    const QPointF p =
                        onEllipse(centre, kLength * scale, kWidth * scale, kDegrees, t, off);
                    EXPECT_FALSE(colourNear(picture, p, kRed, 1)) << "t " << t << " x " << off;
                }
            }
        }
    }
};

TEST_F(AutoLengthOutline, IsDrawnWithTheMidlineInThePensColourAndTakenBackWithIt) {
    const QImage before = shown().copy();
    press({500, 325});
    ASSERT_EQ(theMeasurement().number, 1);
    expectTheOutline(shown(), 0.5);
    // The midline crosses the middle, in the same colour.
    EXPECT_TRUE(colourNear(shown(), {500, 325}, kRed, 1.5));
    const QImage after = shown().copy();
    Form1->undoClick();
    EXPECT_EQ(shown(), before) << "the outline goes with the record";
    Form1->redoClick();
    EXPECT_EQ(shown(), after);

    // Save Picture writes it with the rest.
    const QString file = path(QStringLiteral("marked.bmp"));
    dialogs.answer(file);
    Form1->Savepicture();
    const QImage saved(file);
    ASSERT_EQ(saved.size(), after.size());
    expectTheOutline(saved, 0.5);
    EXPECT_TRUE(messages.errors.empty());
}

TEST_F(AutoLengthOutline, IsDrawnOnTheFullSizeViewAtItsScale) {
    Form1->Scale();
    ASSERT_TRUE(Form2->fullSizeView());
    redPen();
    press(kCentre.toPoint());
    ASSERT_EQ(theMeasurement().number, 1);
    expectTheOutline(shown(), 1);
    // The record keeps the outline in full-size pixels: its box is the ellipse's.
    const RecordDetail& d = *lastRecord().detail;
    const QRectF box = BodyShape::ellipse(kCentre, kLength, kWidth, kDegrees).bounds();
    EXPECT_NEAR(d.bounds.left(), box.left(), 2);
    EXPECT_NEAR(d.bounds.right(), box.right(), 2);
    EXPECT_NEAR(d.bounds.top(), box.top(), 2);
    EXPECT_NEAR(d.bounds.bottom(), box.bottom(), 2);
    EXPECT_NEAR(d.centroid.x(), kCentre.x(), 1);
    EXPECT_NEAR(d.centroid.y(), kCentre.y(), 1);
    EXPECT_NEAR(d.area, kPi * kLength * kWidth / 4, 0.02 * kPi * kLength * kWidth / 4);
}

TEST_F(AutoLengthOutline, AnObjectMeasuredInOneViewIsKnownInTheOther) {
    press({500, 325});
    ASSERT_EQ(theMeasurement().number, 1);
    Form1->Scale();
    ASSERT_TRUE(Form2->fullSizeView());
    press(onEllipse(kCentre, kLength, kWidth, kDegrees, 180, 0.8).toPoint());
    EXPECT_EQ(theMeasurement().number, 1);
    EXPECT_EQ(lengthReadout(), "already measured as object 1");
}

TEST_F(AutoLengthOutline, ABodyWithNothingLeftOutShowsItsLengthAlone) {
    press({500, 325});
    ASSERT_EQ(theMeasurement().number, 1);
    EXPECT_EQ(lengthReadout(), QString::number(lastRecord().length));
}

// What was left out follows the length in the read-out: a body's legs, and a copepod cut from
// the one whose head touches its urosome (legs and antennae left out too).
TEST_F(AutoLengthView, TheReadOutSaysWhatWasLeftOut) {
    // An ellipse of 180 x 54 at -30 degrees round (400, 300), three pairs of legs 3 wide.
    const QPointF centre(400, 300);
    BodyShape body = BodyShape::ellipse(centre, 180, 54, -30);
    for (int i = 0; i < 3; ++i) {
        const QPointF root = pointAlong(centre, (i - 1) * 45.0, -30);
        for (int side : {-1, 1})
            body.add(BodyShape::stroke(root, pointAlong(root, 55, -30 + side * 100), 3));
    }
    show(sheetWith(1000, 650, {{body, bodyColour(Ground::Light)}}));
    press(centre.toPoint());
    ASSERT_EQ(theMeasurement().number, 1);
    EXPECT_NEAR(lastRecord().length, 180, 0.03 * 180 + 2);
    EXPECT_EQ(lengthReadout(),
              QString::number(lastRecord().length) + " (legs and antennae left out)");

    const RealSheet pair = endToEndPair();
    show(pair.picture);
    Form1->Scale();  // pressed at its own pixels
    for (const Animal& animal : pair.animals) {
        const int before = theMeasurement().number;
        press(animal.press);
        ASSERT_EQ(theMeasurement().number, before + 1) << animal.name;
        EXPECT_NEAR(lastRecord().length, animal.length, animal.tolerance) << animal.name;
        EXPECT_EQ(lengthReadout(), QString::number(lastRecord().length) +
                                       " (legs and antennae left out, split from a touching "
                                       "object)");
    }
    // Undo gives the read-out of the press before back, notes and all.
    Form1->undoClick();
    EXPECT_EQ(lengthReadout(), QString::number(lastRecord().length) +
                                   " (legs and antennae left out, split from a touching object)");
    EXPECT_TRUE(messages.errors.empty());
}

TEST_F(AutoLengthView, CrossingBodiesAreRefusedInTheReadOut) {
    // Two worms of 10 and 9 mm at 2400 dpi crossing at right angles.
    const RealSheet sheet = crossingWorms();
    show(sheet.picture);
    Form1->Scale();
    for (const Animal& animal : sheet.animals) {
        press(animal.press);
        EXPECT_EQ(theMeasurement().number, 0) << animal.name;
        EXPECT_EQ(lengthReadout(), "objects cross: measure by clicks") << animal.name;
    }
}

// Two ellipses of 300 x 60 on a 1000 x 600 sheet, at (250, 200) and (700, 400).
class AutoLengthTwice : public AutoLengthView {
protected:
    void SetUp() override {
        AutoLengthView::SetUp();
        show(picture());
    }
    static QImage picture() {
        return sheetWith(1000, 600,
                         {{BodyShape::ellipse(kA, 300, 60, 10), bodyColour(Ground::Light)},
                          {BodyShape::ellipse(kB, 300, 60, -30), bodyColour(Ground::Light)}});
    }
    static constexpr QPoint kA{250, 200};
    static constexpr QPoint kB{700, 400};
    // A point of ellipse B near its front end, away from where it was pressed.
    static QPoint nearBsFront() { return pointAlong(QPointF(kB), 110, -30).toPoint(); }
};

TEST_F(AutoLengthTwice, APressOnAnObjectAlreadyRecordedRecordsNothingAndNamesItsRecord) {
    press(kA);
    press(kB);
    ASSERT_EQ(theMeasurement().number, 2);
    const QImage drawn = shown().copy();
    const int clicks = theMeasurement().anzahl_klicks;

    press(nearBsFront());
    EXPECT_EQ(theMeasurement().number, 2);
    EXPECT_EQ(lengthReadout(), "already measured as object 2");
    press(pointAlong(QPointF(kA), -100, 10).toPoint());
    EXPECT_EQ(theMeasurement().number, 2);
    EXPECT_EQ(lengthReadout(), "already measured as object 1");
    EXPECT_EQ(theMeasurement().anzahl_klicks, clicks) << "no click counted";
    EXPECT_EQ(shown(), drawn) << "nothing drawn";
    EXPECT_EQ(Form1->UndoClick->text(), "Undo Auto Length");

    // Once its record is taken back the object is measured again.
    Form1->undoClick();
    press(nearBsFront());
    EXPECT_EQ(theMeasurement().number, 2);
    EXPECT_TRUE(messages.errors.empty());
}

TEST_F(AutoLengthTwice, RecordsOfAnEarlierPictureOrMeasurementDoNotCount) {
    press(kA);
    ASSERT_EQ(theMeasurement().number, 1);
    // The same sheet again: the measurement goes on over it, and its objects are new.
    QGuiApplication::clipboard()->setImage(picture());
    Form1->FromClipboard1Click();
    ASSERT_EQ(theMeasurement().mode(), Mode::AutoLength);
    press(kA);
    EXPECT_EQ(theMeasurement().number, 2);
    press(kA);
    EXPECT_EQ(theMeasurement().number, 2);
    EXPECT_EQ(lengthReadout(), "already measured as object 2");
    // A new measurement on the same picture: nothing of it is measured yet.
    Form1->AutoLength1Click();
    press(kA);
    EXPECT_EQ(theMeasurement().number, 1);
}

// A translucent ellipse of 300 x 90 (12 grey levels darker than the paper) round a dark gut of
// 160 x 24, at 15 degrees round (350, 300) of a 900 x 600 sheet; and a daphnid of 300 pixels
// with its tail spine at (650, 300).
class AutoLengthSensitivity : public AutoLengthView {
protected:
    void SetUp() override {
        AutoLengthView::SetUp();
        QImage sheet = paperPicture(900, 600, QImage::Format_RGB888, Ground::Light);
        paintBody(sheet, BodyShape::ellipse({250, 300}, 300, 90, 15), faintColour(12), 2);
        paintBody(sheet, BodyShape::ellipse(kGut, 160, 24, 15), bodyColour(Ground::Light));
        paintBody(sheet, kDaphnid.whole, bodyColour(Ground::Light));
        addGrain(sheet, 2.0);
        show(sheet);
    }
    static constexpr QPoint kGut{231, 295};  // 20 pixels behind the body's centre, on its axis
    inline static const Daphnid kDaphnid = daphnid({650, 300}, 300, 20);
    AutoLengthBar& bar() const { return *Form2->AutoLengthLine; }
};

TEST_F(AutoLengthSensitivity, ShowsBesideTheModesReadOutOnlyInAutoLength) {
    EXPECT_TRUE(bar().isVisible());
    EXPECT_EQ(bar().Sensitivity->currentText(), "normal");
    EXPECT_FALSE(bar().TailAppendages->isChecked());
    Form1->Seriesmeasurment();
    EXPECT_FALSE(bar().isVisible());
    // Chosen once, it holds for the run, whatever the modes between.
    Form1->AutoLength1Click();
    bar().Sensitivity->setCurrentIndex(1);
    bar().TailAppendages->setChecked(true);
    Form1->Counting1Click();
    EXPECT_FALSE(bar().isVisible());
    Form1->AutoLength1Click();
    EXPECT_TRUE(bar().isVisible());
    EXPECT_EQ(bar().Sensitivity->currentText(), "raised");
    EXPECT_TRUE(bar().TailAppendages->isChecked());
}

TEST_F(AutoLengthSensitivity, ATranslucentBodyIsFoundWholeAtTheRaisedSensitivity) {
    press(kGut);
    EXPECT_EQ(theMeasurement().number, 0);
    EXPECT_EQ(lengthReadout(), "faint outline: raise the sensitivity");

    // Shift + press: raised for this press alone.
    ASSERT_EQ(Form2->zoom().step(), 0);
    shiftClick(kGut);
    ASSERT_EQ(theMeasurement().number, 1);
    EXPECT_NEAR(lastRecord().length, 300, 0.03 * 300 + 2) << "the body, not its gut of 160";
    EXPECT_EQ(bar().Sensitivity->currentText(), "normal");
    Form1->undoClick();
    press(kGut);
    EXPECT_EQ(theMeasurement().number, 0);
    EXPECT_EQ(lengthReadout(), "faint outline: raise the sensitivity");

    bar().Sensitivity->setCurrentIndex(1);
    press(kGut);
    ASSERT_EQ(theMeasurement().number, 1);
    EXPECT_NEAR(lastRecord().length, 300, 0.03 * 300 + 2);
}

TEST_F(AutoLengthSensitivity, TheTailSpineCountsWhenChosen) {
    press(kDaphnid.centre.toPoint());
    ASSERT_EQ(theMeasurement().number, 1);
    EXPECT_NEAR(lastRecord().length, kDaphnid.length, 0.02 * kDaphnid.length);
    bar().TailAppendages->setChecked(true);
    Form1->undoClick();
    press(kDaphnid.centre.toPoint());
    ASSERT_EQ(theMeasurement().number, 1);
    EXPECT_NEAR(lastRecord().length, kDaphnid.length + kDaphnid.spineLength,
                0.02 * kDaphnid.length);
}

}  // namespace
