// Millimetres that are right in every view: a calibration knows the scale of the picture it was
// made on (a scanner preset the scan's own), and a size is computed at the scale of the picture
// it was measured on. Expected sizes by hand from the pictures' reduction factors; the Pixels
// column stays the displayed picture's.

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>

#include "tests/gui/app_fixture.h"

namespace {

class CalibrationScale : public AppFixture {
protected:
    // Flatbed: 24 px/mm of the scan.
    std::optional<QByteArray> scannerFile() const override { return QByteArray("Flatbed;24\r\n"); }

    // A picture reduced exactly `factor` times: 1000 x 650 at the reduced scale.
    void loadReducedBy(int factor) {
        loadPicture(writeFile(QStringLiteral("scan%1.jpg").arg(factor),
                              gradientJpeg(1000 * factor, 650 * factor)));
        ASSERT_EQ(Form1->bitmap_klein.size(), QSize(1000, 650));
    }
    void choosePreset(const QString& name) { Form1->Combo_scanner->setEditText(name); }
    // Three references of `pixels` each: "Standard" and its six clicks, the message dismissed.
    void calibrate(int pixels) {
        Form1->Standard1Click();
        for (int y : {100, 120, 140}) {
            click(10, y);
            click(10 + pixels, y);
        }
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages.back(), QStringLiteral("1 mm equals %1 pixels").arg(pixels));
    }
    // One series object of `pixels`, measured horizontally; its table row's size.
    QString seriesObject(int pixels, int y = 300) {
        click(10, y);
        click(10 + pixels, y);
        const int row = theMeasurement().number;
        EXPECT_EQ(Form3->tableCell(2, row), QString::number(pixels));
        return Form3->tableCell(3, row);
    }
    QString calibrationShown() const { return Form2->CalibrationReadout->text(); }
};

TEST_F(CalibrationScale, APresetInTheReducedViewCountsPixelsOfTheScan) {
    loadReducedBy(2);
    choosePreset(QStringLiteral("Flatbed"));
    EXPECT_EQ(calibrationShown(), "Calibration: 24 px/mm of the scan, preset Flatbed");
    Form1->Seriesmeasurment();
    EXPECT_EQ(seriesObject(50), "4.17");  // 100 px of the scan / 24 (was 2.08)
    Form1->Scale();                       // the same preset at full size
    Form1->Seriesmeasurment();
    EXPECT_EQ(seriesObject(100), "4.17");
}

TEST_F(CalibrationScale, AStandardMadeAtFullSizeUsedInTheReducedView) {
    loadReducedBy(2);
    Form1->Scale();
    calibrate(21);
    EXPECT_EQ(calibrationShown(), "Calibration: 21 px/mm of the scan, measured");
    Form1->Scale();
    Form1->Seriesmeasurment();
    EXPECT_EQ(seriesObject(50), "4.76");  // 100 / 21 (was 2.38)
}

TEST_F(CalibrationScale, AStandardMadeInTheReducedViewUsedAtFullSizeAndBack) {
    loadReducedBy(2);
    calibrate(11);
    EXPECT_EQ(calibrationShown(),
              "Calibration: 11 px/mm in the 2x reduced view = 22 px/mm of the scan, measured");
    EXPECT_EQ(seriesObject(50), "4.55");  // the same scale: 50 / 11, the plain formula
    Form1->Scale();
    Form1->Seriesmeasurment();
    EXPECT_EQ(seriesObject(50), "2.27");  // 50 of the scan / 22
    Form1->Scale();
    Form1->Seriesmeasurment();
    EXPECT_EQ(seriesObject(50), "4.55");
}

TEST_F(CalibrationScale, AStandardKeptForAPictureOfAnotherReduction) {
    loadReducedBy(2);
    calibrate(11);
    loadReducedBy(3);
    Form1->Seriesmeasurment();
    EXPECT_EQ(seriesObject(50), "6.82");  // 150 px of the scan / 22 (was 4.55)
}

TEST_F(CalibrationScale, SingleMeasurementShowsTheFullSizePicture) {
    loadReducedBy(2);
    calibrate(11);
    Form1->SingleMeasurement1Click();
    click(10, 300);
    click(60, 300);  // a running record of 50 px of the scan
    EXPECT_EQ(Form3->tableCell(2, 2), "50");
    EXPECT_EQ(Form3->tableCell(3, 2), "2.27");  // 50 / 22
}

TEST_F(CalibrationScale, AClipboardPictureIsReducedLikeAFile) {
    QGuiApplication::clipboard()->setImage(whitePicture(2000, 1300));
    Form1->FromClipboard1Click();
    ASSERT_EQ(Form1->bitmap_klein.size(), QSize(1000, 650));
    choosePreset(QStringLiteral("Flatbed"));
    Form1->Seriesmeasurment();
    if (theMeasurement().mklick != 1)
        click(0, 0);  // the phase carried over from start-up: the next click starts a pair
    EXPECT_EQ(seriesObject(50), "4.17");
}

// Where the picture is not reduced, nothing changes: the plain formula throughout.
TEST_F(CalibrationScale, APictureThatFitsIsItsOwnScale) {
    loadPicture(writeFile(QStringLiteral("small.jpg"), gradientJpeg(800, 600)));
    Form1->Combo_scanner->setEditText(QStringLiteral("Flatbed"));
    Form1->Seriesmeasurment();
    EXPECT_EQ(seriesObject(50), "2.08");
    Form1->Scale();
    Form1->Seriesmeasurment();
    EXPECT_EQ(seriesObject(50), "2.08");
}

// The menu shows what is in force: the mode as the flags make it, and the full-size view.
TEST_F(CalibrationScale, TheMenuChecksFollowTheModeAndTheView) {
    const auto checked = [] {
        QStringList on;
        for (QAction* a : {Form1->SingleMeasurement1, Form1->Series1, Form1->Standard1,
                           Form1->Counting1, Form1->FullSize1}) {
            EXPECT_TRUE(a->isCheckable()) << a->text().toStdString();
            if (a->isChecked())
                on << a->text();
        }
        return on.join(QStringLiteral(", "));
    };
    EXPECT_EQ(checked(), "Single Measurement");
    Form1->FullSize1->trigger();  // no picture yet: nothing to switch to
    EXPECT_EQ(checked(), "Single Measurement");
    loadReducedBy(2);
    Form1->Counting1->trigger();
    EXPECT_EQ(checked(), "Counting");
    Form1->Standard1->trigger();
    EXPECT_EQ(checked(), "Standard");
    Form1->FullSize1->trigger();
    EXPECT_EQ(checked(), "Standard, Full Size");
    for (int y : {100, 120, 140}) {
        click(10, y);
        click(21, y);
    }
    EXPECT_EQ(checked(), "Series Measurement, Full Size") << "the calibration done, a series";
    Form1->FullSize1->trigger();
    EXPECT_EQ(checked(), "Series Measurement");
    Form1->UndoClick->trigger();  // a picture was shown since: nothing to take back
    Form1->Series1->trigger();
    Form1->Series1->trigger();  // chosen again, it stays checked
    EXPECT_EQ(checked(), "Series Measurement");
    EXPECT_EQ(Form2->ModeReadout->text(),
              "Mode: Series Measurement, object 1: click its first end");
    click(10, 10);
    EXPECT_EQ(Form2->ModeReadout->text(),
              "Mode: Series Measurement, object 1: click its second end");
}

}  // namespace
