// Auto Length in the windows: a press on the displayed picture, in the reduced or the full-size
// view, finds the body in the full-size picture, and the record holds its length in the
// displayed picture's pixels and its size from the full-size length. Expected values from the
// geometry of the body drawn.

#include <QComboBox>
#include <QLabel>
#include <cmath>

#include "autolength/body_length.h"
#include "image/zoom.h"
#include "picture/colour_box.h"
#include "support/body_picture.h"
#include "tests/gui/app_fixture.h"
#include "tests/support/jpeg_fixtures.h"

namespace {

// A 3000 x 1950 sheet, reduced exactly 3 times to 1000 x 650, with one dark ellipse of 900 x 120
// full-size pixels at 30 degrees around (1500, 975): (500, 325) in the reduced view.
constexpr double kLength = 900;
constexpr double kDegrees = 30;
const QPointF kCentre(1500, 975);

QByteArray sheetJpeg() {
    QImage sheet = paperPicture(3000, 1950, QImage::Format_RGB888, Ground::Light);
    paintBody(sheet, BodyShape::ellipse(kCentre, kLength, 120, kDegrees),
              bodyColour(Ground::Light));
    return encodeRgbJpeg(sheet.width(), sheet.height(),
                         [&](int x, int y) { return sheet.pixel(x, y) & 0xFFFFFFu; });
}

// The point `along` full-size pixels from the centre along the body's axis.
QPointF onAxis(double along) {
    const double a = kDegrees * M_PI / 180;
    return kCentre + along * QPointF(std::cos(a), std::sin(a));
}

class AutoLengthWindows : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        loadPicture(writeFile(QStringLiteral("sheet.jpg"), sheetJpeg()));
        ASSERT_EQ(Form1->bitmap_klein.size(), QSize(1000, 650));
        Form1->Combo_scanner->setEditText(QStringLiteral("Flatbed"));  // 24 px/mm of the scan
        Form1->AutoLength1Click();
    }
    const tanimal& lastRecord() const { return theMeasurement().animals.back(); }
    // The body's size within 1 % + 2 pixels of its length, at 24 pixels per millimetre.
    void expectTheBodysSize(double size) const {
        EXPECT_NEAR(size, kLength / 24, (kLength * 0.01 + 2) / 24);
    }
};

TEST_F(AutoLengthWindows, APressInTheReducedViewMeasuresTheBodyAtFullSize) {
    const QImage before = shown().copy();
    Form2->Image1MouseDown(500, 325);
    ASSERT_EQ(theMeasurement().number, 1);
    const tanimal& r = lastRecord();
    EXPECT_NEAR(r.length, kLength / 3, (kLength * 0.01 + 2) / 3) << "pixels of the reduced view";
    expectTheBodysSize(r.size);
    // The ends lie on the body's axis, one at each tip, in the reduced view's pixels.
    const QPointF tipA = onAxis(-kLength / 2) / 3;
    const QPointF tipB = onAxis(kLength / 2) / 3;
    const QPointF s(r.s_x, r.s_y), e(r.e_x, r.e_y);
    const double toA = std::min(QLineF(s, tipA).length(), QLineF(e, tipA).length());
    const double toB = std::min(QLineF(s, tipB).length(), QLineF(e, tipB).length());
    EXPECT_LE(toA, 4);
    EXPECT_LE(toB, 4);
    EXPECT_EQ(Form3->tableCell(2, 1), QString::number(r.length));
    EXPECT_EQ(Form3->tableCell(1, 1), "R1");
    EXPECT_EQ(Form2->ModeReadout->text(),
              "Mode: Auto Length, object 2: click on it to measure it along its body");
    // Drawn on the displayed picture: the midline through the middle, the number beside an end.
    EXPECT_NE(shown().pixel(500, 325), before.pixel(500, 325));
    EXPECT_NE(shown(), before);
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_TRUE(messages.errors.empty());
}

TEST_F(AutoLengthWindows, APressInTheFullSizeViewMeasuresTheSameBody) {
    Form1->Scale();
    Form2->Image1MouseDown(1500, 975);
    ASSERT_EQ(theMeasurement().number, 1);
    EXPECT_NEAR(lastRecord().length, kLength, kLength * 0.01 + 2);
    expectTheBodysSize(lastRecord().size);
}

TEST_F(AutoLengthWindows, APressOnPaperRecordsNothingAndSaysWhy) {
    Form2->Image1MouseDown(100, 100);
    EXPECT_EQ(theMeasurement().number, 0);
    EXPECT_EQ(theMeasurement().anzahl_klicks, 0);
    EXPECT_EQ(Form3->Label3->text(), "No object here");
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_TRUE(messages.errors.empty());
    EXPECT_FALSE(Form1->UndoClick->isEnabled());
    Form2->Image1MouseDown(500, 325);  // the next press works as usual
    EXPECT_EQ(theMeasurement().number, 1);
}

TEST_F(AutoLengthWindows, UndoTakesTheBodyOffThePictureAndRedoPutsItBack) {
    const QImage before = shown().copy();
    Form2->Image1MouseDown(500, 325);
    const QImage after = shown().copy();
    const tanimal measured = lastRecord();
    Form1->undoClick();
    EXPECT_EQ(theMeasurement().number, 0);
    EXPECT_EQ(shown(), before);
    Form1->redoClick();
    EXPECT_EQ(theMeasurement().number, 1);
    EXPECT_EQ(lastRecord(), measured);
    EXPECT_EQ(shown(), after);
}

// A press beside the body reaches it within 5 pixels of the screen: 15 full-size pixels at 100 %
// of the 3x reduced view, 6 at 400 %. A press 12 full-size pixels beyond a tip is within the one
// and not the other.
TEST_F(AutoLengthWindows, APressBesideTheBodyReachesFivePixelsOfTheScreen) {
    const QPoint beside = (onAxis(kLength / 2 + 12) / 3).toPoint();
    Form2->Image1->setZoom(Zoom::fromStep(2));
    Form2->Image1MouseDown(beside.x(), beside.y());
    EXPECT_EQ(theMeasurement().number, 0) << "6 full-size pixels of reach at 400 %";
    Form2->Image1->setZoom(Zoom());
    Form2->Image1MouseDown(beside.x(), beside.y());
    EXPECT_EQ(theMeasurement().number, 1) << "15 full-size pixels of reach at 100 %";
}

}  // namespace

namespace {

// A worm along a fifth of a circle on a 3000 x 1950 sheet, 30 pixels wide: pressed at the middle
// of its centre line, (1500, 1000) of the full-size picture.
QByteArray wormJpeg() {
    QImage sheet = paperPicture(3000, 1950, QImage::Format_RGB888, Ground::Light);
    paintBody(sheet, BodyShape::arc({1500, 2200}, 1200, 252, 36, 30), bodyColour(Ground::Light));
    return encodeRgbJpeg(sheet.width(), sheet.height(),
                         [&](int x, int y) { return sheet.pixel(x, y) & 0xFFFFFFu; });
}

class AutoLengthOnMarks : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        loadPicture(writeFile(QStringLiteral("worm.jpg"), wormJpeg()));
        loaded_ = Form1->Bitmap.copy();
        Form1->Scale();  // the full-size view: marks made there go into the full-size picture
        ASSERT_TRUE(Form2->Image1->autoSize());
        Form1->ColorBox1->selectName(QStringLiteral("clWhite"));
    }
    // The length in full-size pixels a press at the worm's middle records in the full-size view.
    int pressOnTheWorm() {
        Form1->AutoLength1Click();
        const int before = theMeasurement().number;
        Form2->Image1MouseDown(kPress.x(), kPress.y());
        EXPECT_EQ(theMeasurement().number, before + 1);
        return theMeasurement().animals.back().length;
    }
    static constexpr QPoint kPress{1500, 1000};
    QImage loaded_;
};

TEST_F(AutoLengthOnMarks, MeasuresTheScanAsLoadedNotTheMarksFullSizeDrewIntoIt) {
    // Auto Length's own midline, cross-hairs and number, and a click line across the worm, in
    // white, drawn at full size and put into the full-size picture by Full Size.
    const int first = pressOnTheWorm();
    const double firstSize = theMeasurement().animals.back().size;
    EXPECT_NEAR(first, 1200 * 36 * M_PI / 180 + 30, 0.02 * 1200 * 36 * M_PI / 180);
    Form1->Seriesmeasurment();
    Form2->Image1MouseDown(1490, 950);
    Form2->Image1MouseDown(1510, 1050);
    Form1->Scale();
    Form1->Scale();
    ASSERT_TRUE(Form2->Image1->autoSize());
    // The marks are in the full-size picture, as the Parts have it: the midline in white.
    EXPECT_EQ(Form1->Bitmap.pixel(kPress) & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_NE(Form1->Bitmap, loaded_);

    // The same worm, to the pixel, as if nothing had been drawn.
    EXPECT_EQ(pressOnTheWorm(), first);
    EXPECT_EQ(theMeasurement().animals.back().size, firstSize);
    BodyOptions options;
    options.reach = 5;
    const BodyLength onTheMarks = measureBodyLength(Form1->Bitmap, kPress, options);
    ASSERT_TRUE(onTheMarks.midline);
    EXPECT_GT(std::abs(onTheMarks.midline->length - first), 5)
        << "read as they are, the marks would have changed it";
    options.asLoaded = &Form1->bitmapAsLoaded;
    EXPECT_EQ(measureBodyLength(Form1->Bitmap, kPress, options).midline->points,
              measureBodyLength(loaded_, kPress, 5).midline->points);
    EXPECT_TRUE(messages.errors.empty());
}

TEST_F(AutoLengthOnMarks, ANewPictureForgetsTheMarksOfTheLastOne) {
    pressOnTheWorm();
    Form1->Scale();
    EXPECT_FALSE(Form1->bitmapAsLoaded.empty());
    loadPicture(writeFile(QStringLiteral("again.jpg"), wormJpeg()));
    EXPECT_TRUE(Form1->bitmapAsLoaded.empty());
}

}  // namespace
