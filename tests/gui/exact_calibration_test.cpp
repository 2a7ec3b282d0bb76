// Exact millimetres in the windows: Calibrate from Ruler (Ctrl+7) on the bundled scan, whose ruler
// tools/make_example draws at 12 px/mm, its ticks drawn over the picture and never into it;
// Calibrate from Resolution, offered only while the picture states one; and the warning on the
// line under the picture where a Standard or a preset rounds the scale it stands for.

#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>

#include "tests/gui/app_fixture.h"
#include "tests/support/jpeg_fixtures.h"
#include "ui/busy_cursor.h"

namespace {

// The bundled scan's ruler as tools/make_example draws it: tick `mm` a line of 2 pixels from
// x = 60 + 12 mm - 1 to 60 + 12 mm (its centre at 59.5 + 12 mm in pixel centres), from y = 1451
// down by 18, 32 or 48 pixels. Its picture is shown reduced to 974 x 649.
constexpr double kTickX0 = 59.5;
constexpr double kPitch = 12;
constexpr double kTickTop = 1451;
constexpr QSize kScan(2400, 1600);
constexpr QSize kReduced(974, 649);

// What the overlay's orange does to paper and ink alike; neither the scan's paper (236, 231,
// 219), its ink nor its animals come near it.
bool orange(QColor c) {
    return c.red() - c.blue() > 80;
}

// A JPEG of plain paper, stating its resolution in JFIF units (1: dpi, 2: dots per cm).
QByteArray paperJpeg(int width, int height, int unit = 0, int density = 1) {
    return encodeRgbJpegStating(
        width, height, [](int, int) { return 0xf0f0f0u; }, unit, density);
}

class ExactCalibration : public AppFixture {
protected:
    std::optional<QByteArray> scannerFile() const override {
        return QByteArray("Flatbed 300 dpi;12\r\nFlatbed;24\r\n");
    }
    void loadScan() {
        QFile::copy(QStringLiteral(LM_EXAMPLE_SCAN), path(QStringLiteral("scan.jpg")));
        loadPicture(path(QStringLiteral("scan.jpg")));
        settle();
        ASSERT_EQ(Form1->Bitmap.size(), kScan);
    }
    void load(const QByteArray& jpeg) {
        loadPicture(writeFile(QStringLiteral("picture.jpg"), jpeg));
        settle();
    }
    static QImage screen() {
        settle();
        return Form2->Image1->grab().toImage();
    }
    // The screen pixel that shows full-size point (x, y) (pixel centres) at `perScreen` full-size
    // pixels a screen pixel.
    static QPoint onScreen(double x, double y, double perScreenX, double perScreenY) {
        return {int((x + 0.5) / perScreenX), int((y + 0.5) / perScreenY)};
    }
    // Whether the screen shows orange where the 5 mm tick `mm` is, and none halfway to the next.
    static bool ticksShownAt(const QImage& s, int mm, double perScreenX, double perScreenY) {
        const double x = kTickX0 + kPitch * mm;
        const double y = kTickTop + 12;
        const QPoint on = onScreen(x, y, perScreenX, perScreenY);
        const QPoint between = onScreen(x + kPitch / 2, y, perScreenX, perScreenY);
        // An antialiased line on a pixel's edge shares its colour with the pixel beside it.
        const bool there = orange(s.pixelColor(on)) || orange(s.pixelColor(on + QPoint(1, 0))) ||
                           orange(s.pixelColor(on - QPoint(1, 0)));
        return there && !orange(s.pixelColor(between));
    }
    static QString notice() { return Form2->NoticeReadout->text(); }
    static QString warning() {
        return Form2->NoticeLine->isVisibleTo(Form2) ? Form2->RoundingReadout->text() : QString();
    }
};

TEST_F(ExactCalibration, TheRulerOfTheBundledScanInForceItsTicksOverThePictureInEveryView) {
    loadScan();
    Form1->Seriesmeasurment();
    click(100, 100);  // the first end of object 1
    const QString mode = Form2->ModeReadout->text();
    const QImage before = Form2->displayedPicture();
    const double reducedX = double(kScan.width()) / kReduced.width();
    const double reducedY = double(kScan.height()) / kReduced.height();
    ASSERT_FALSE(ticksShownAt(screen(), 50, reducedX, reducedY));
    ASSERT_TRUE(Form1->CalibrateFromRuler1->isEnabled());

    const int waits = busyCursorShowings();
    activate(Form2);
    QTest::keyClick(Form2, Qt::Key_7, Qt::ControlModifier);
    EXPECT_EQ(busyCursorShowings(), waits + 1) << "found under the wait cursor";

    const Measurement& m = theMeasurement();
    ASSERT_TRUE(m.std);
    EXPECT_EQ(m.standardKind, CalibrationKind::Ruler);
    EXPECT_NEAR(m.standardExact, 12, 12 * 0.0005) << "within 0.05 % of the ruler drawn";
    EXPECT_EQ(m.standard.length, 12);
    // 0 to 190 mm, every tick of the ruler drawn.
    const QRegularExpression text(
        QStringLiteral("^Calibration: 12.000 px/mm of the scan, from the ruler \\(191 ticks, "
                       "\u00b1 [0-9.]+ %\\)$"));
    EXPECT_TRUE(text.match(Form2->CalibrationReadout->text()).hasMatch())
        << Form2->CalibrationReadout->text().toStdString();
    EXPECT_EQ(Form2->ModeReadout->text(), mode) << "the mode and its phase stay";
    EXPECT_EQ(m.mode(), Mode::Series);
    EXPECT_EQ(Form1->UndoClick->text(), QStringLiteral("Undo Ruler Calibration"));
    EXPECT_FALSE(Form2->NoticeLine->isVisibleTo(Form2)) << "nothing to warn of";

    // Over the picture in the reduced view, at full size and zoomed, never in it.
    ASSERT_TRUE(Form2->annotationShown());
    for (int mm : {0, 50, 105, 190})
        EXPECT_TRUE(ticksShownAt(screen(), mm, reducedX, reducedY)) << mm << " mm, reduced";
    EXPECT_TRUE(Form2->displayedPicture() == before) << "the picture itself is as it was";
    // Save Picture writes the picture with its marks only.
    dialogs.answer(path(QStringLiteral("saved.bmp")));
    Form1->Savepicture();
    const QImage saved(path(QStringLiteral("saved.bmp")));
    ASSERT_EQ(saved.size(), kReduced);
    const QPoint tick = onScreen(kTickX0 + kPitch * 50, kTickTop + 12, reducedX, reducedY);
    for (int dx = -1; dx <= 1; ++dx)
        EXPECT_FALSE(orange(saved.pixelColor(tick + QPoint(dx, 0))));
    Form1->Scale();
    ASSERT_TRUE(Form2->fullSizeView());
    EXPECT_TRUE(ticksShownAt(screen(), 50, 1, 1)) << "full size";
    Form1->zoomIn();
    EXPECT_TRUE(ticksShownAt(screen(), 50, 0.5, 0.5)) << "full size at 200 %";
    Form1->zoomActualSize();
    Form1->zoomOut();
    EXPECT_TRUE(ticksShownAt(screen(), 50, 2, 2)) << "full size at 50 %";
    Form1->Scale();
    ASSERT_FALSE(Form2->fullSizeView());
    EXPECT_TRUE(ticksShownAt(screen(), 50, reducedX, reducedY)) << "back in the reduced view";

    // A new picture: the ticks go with the old one, the calibration stays.
    load(paperJpeg(300, 200));
    EXPECT_FALSE(Form2->annotationShown());
    EXPECT_EQ(Form2->annotation(), nullptr);
    EXPECT_EQ(m.standardKind, CalibrationKind::Ruler);
}

TEST_F(ExactCalibration, UndoTakesTheRulerBackWithItsTicksAPresetReplacesIt) {
    loadScan();
    Form1->Seriesmeasurment();
    Form1->CalibrateFromRuler1->trigger();
    const double reducedX = double(kScan.width()) / kReduced.width();
    const double reducedY = double(kScan.height()) / kReduced.height();
    ASSERT_TRUE(ticksShownAt(screen(), 50, reducedX, reducedY));
    // A series object of 120 pixels of the view, reduced 1600 / 650 times: 295.38 of the scan,
    // 24.62 mm at 12 px/mm.
    click(200, 300);
    click(320, 300);
    const Measurement& m = theMeasurement();
    ASSERT_EQ(m.number, 1);
    EXPECT_DOUBLE_EQ(m.animals[0].size, 24.62);

    Form1->undoClick();
    Form1->undoClick();
    EXPECT_EQ(Form1->UndoClick->text(), QStringLiteral("Undo Ruler Calibration"));
    Form1->undoClick();
    EXPECT_FALSE(m.std) << "no calibration before it";
    EXPECT_FALSE(Form2->annotationShown());
    EXPECT_FALSE(ticksShownAt(screen(), 50, reducedX, reducedY)) << "the ticks go with it";
    EXPECT_EQ(Form2->CalibrationReadout->text(),
              QStringLiteral("Calibration: none: sizes are not computed"));
    Form1->redoClick();
    EXPECT_EQ(m.standardKind, CalibrationKind::Ruler);
    EXPECT_TRUE(ticksShownAt(screen(), 50, reducedX, reducedY)) << "and come back with it";

    // Any other calibration replaces it, and its ticks go.
    Form1->Combo_scanner->setEditText(QStringLiteral("Flatbed"));
    EXPECT_EQ(m.standardKind, CalibrationKind::Preset);
    EXPECT_EQ(m.standardExact, 0);
    EXPECT_FALSE(ticksShownAt(screen(), 50, reducedX, reducedY));
    // Another mode keeps them while the ruler's calibration is in force.
    Form1->CalibrateFromRuler1->trigger();
    Form1->beginMode(Mode::AutoLength);
    EXPECT_TRUE(ticksShownAt(screen(), 50, reducedX, reducedY));
}

TEST_F(ExactCalibration, NoRulerSaysSoAndChangesNothing) {
    load(paperJpeg(600, 400));
    Form1->Combo_scanner->setEditText(QStringLiteral("Flatbed"));
    const bool couldUndo = theMeasurement().canUndo();
    const QString calibration = Form2->CalibrationReadout->text();
    const QString length = Form3->readoutText(DataView::Readout::Length);
    Form1->CalibrateFromRuler1->trigger();
    EXPECT_EQ(notice(), QStringLiteral("No ruler found"));
    EXPECT_TRUE(Form2->NoticeLine->isVisibleTo(Form2));
    EXPECT_FALSE(Form2->NoticeReadout->toolTip().isEmpty());
    EXPECT_EQ(Form2->CalibrationReadout->text(), calibration);
    EXPECT_EQ(theMeasurement().standard.length, 24);
    EXPECT_EQ(theMeasurement().canUndo(), couldUndo);
    EXPECT_EQ(Form2->annotation(), nullptr);
    EXPECT_EQ(Form3->readoutText(DataView::Readout::Length), length)
        << "the running length stays shown";
    // The next thing done makes it old news.
    Form1->Seriesmeasurment();
    click(5, 5);
    EXPECT_EQ(notice(), QString());
    EXPECT_FALSE(Form2->NoticeLine->isVisibleTo(Form2));
}

TEST_F(ExactCalibration, NoPictureNoRuler) {
    EXPECT_FALSE(Form1->CalibrateFromRuler1->isEnabled());
    EXPECT_EQ(Form1->CalibrateFromRuler1->toolTip(),
              QStringLiteral("Greyed: no picture is loaded"));
    Form1->calibrateFromRuler();
    EXPECT_FALSE(theMeasurement().std);
}

TEST_F(ExactCalibration, TheResolutionOfferedOnlyWhileThePictureStatesOne) {
    QAction* command = Form1->CalibrateFromResolution1;
    EXPECT_FALSE(command->isEnabled());
    EXPECT_EQ(command->toolTip(), QStringLiteral("Greyed: no picture is loaded"));
    EXPECT_TRUE(Form1->Measurement1->toolTipsVisible()) << "the menu shows why";

    load(paperJpeg(400, 300));
    EXPECT_FALSE(command->isEnabled());
    EXPECT_EQ(command->toolTip(), QStringLiteral("Greyed: the picture states no resolution"));
    EXPECT_EQ(command->statusTip(), command->toolTip());
    EXPECT_EQ(Form2->CalibrationReadout->toolTip(),
              QStringLiteral("Measurement > Calibrate from Resolution is greyed: the picture "
                             "states no resolution."));
    load(paperJpeg(400, 300, 1, 72));
    EXPECT_FALSE(command->isEnabled());
    EXPECT_EQ(command->toolTip(),
              QStringLiteral("Greyed: the picture's 72 dpi is what cameras and programs write, "
                             "not a scan's"));

    // 300 dpi: 300 / 25.4 = 11.811 px/mm. 1000 pixels of the scan are 84.67 mm (the whole 12
    // would make them 83.33).
    load(paperJpeg(1000, 600, 1, 300));
    ASSERT_TRUE(command->isEnabled());
    EXPECT_EQ(command->toolTip(),
              QStringLiteral("Puts the picture's 300 dpi in force: 11.811 px/mm of the scan"));
    Form1->Seriesmeasurment();
    command->trigger();
    EXPECT_EQ(Form2->CalibrationReadout->text(),
              QStringLiteral("Calibration: 11.811 px/mm of the scan, from its 300 dpi"));
    EXPECT_EQ(Form1->UndoClick->text(), QStringLiteral("Undo Resolution Calibration"));
    EXPECT_EQ(theMeasurement().mode(), Mode::Series);
    click(0, 10);
    click(999, 10);  // the picture fits: it is shown at full size
    ASSERT_EQ(theMeasurement().number, 1);
    EXPECT_EQ(theMeasurement().animals[0].length, 999);
    EXPECT_DOUBLE_EQ(theMeasurement().animals[0].size, 84.58);  // 999 / 11.811 = 84.582

    // The file's resolution stays with its picture through the views; 120 dots per cm too.
    Form1->Scale();
    EXPECT_TRUE(command->isEnabled());
    load(paperJpeg(400, 300, 2, 120));
    command->trigger();
    EXPECT_EQ(Form2->CalibrationReadout->text(),
              QStringLiteral("Calibration: 12.000 px/mm of the scan, from its 120 dots per cm"));

    // A picture from the clipboard states none.
    QGuiApplication::clipboard()->setImage(whitePicture(50, 40));
    Form1->FromClipboard1Click();
    EXPECT_FALSE(command->isEnabled());
    EXPECT_EQ(command->toolTip(),
              QStringLiteral("Greyed: a picture from the clipboard states no resolution"));
    Form1->calibrateFromResolution();
    EXPECT_EQ(theMeasurement().standardNote, QStringLiteral("from its 120 dots per cm"))
        << "nothing put in force";
}

TEST_F(ExactCalibration, TheLineUnderThePictureWarnsWhereAWholeNumberRounds) {
    load(paperJpeg(1000, 600));
    // "Flatbed 300 dpi" stands for 300 / 25.4 = 11.811 px/mm: 12 is 1.6 % off.
    Form1->Combo_scanner->setEditText(QStringLiteral("Flatbed 300 dpi"));
    EXPECT_EQ(Form2->CalibrationReadout->text(),
              QStringLiteral("Calibration: 12 px/mm of the scan, preset Flatbed 300 dpi"))
        << "the calibration's own text as it was";
    EXPECT_EQ(warning(),
              QStringLiteral("The calibration in force is rounded by 1.6 %: calibrate from the "
                             "ruler"));
    EXPECT_EQ(Form2->RoundingReadout->toolTip(),
              QStringLiteral("The preset's name says 300 dpi = 11.811 px/mm; the preset's 12 "
                             "makes every size 1.6 % too small."));
    // A preset whose name says nothing of its scale: nothing to weigh it against.
    Form1->Combo_scanner->setEditText(QStringLiteral("Flatbed"));
    EXPECT_EQ(warning(), QString());
    EXPECT_FALSE(Form2->NoticeLine->isVisibleTo(Form2));
    // A scan that states 120 dots per cm is 12 px/mm: the same preset is exact on it.
    load(paperJpeg(1000, 600, 2, 120));
    Form1->Combo_scanner->setEditText(QStringLiteral("Flatbed 300 dpi"));
    EXPECT_EQ(warning(), QString());

    // A Standard of 4, 4 and 5 pixels: 4 stands for 13 / 3, a miss of 1 / 13 = 7.7 %.
    load(paperJpeg(2000, 1300));
    ASSERT_EQ(theMeasurement().displayScale, 2);
    Form1->Standard1Click();
    series({4, 4, 5});
    EXPECT_EQ(messages.messages.back(), QStringLiteral("1 mm equals 4 pixels")) << "as it was";
    EXPECT_EQ(theMeasurement().standard.length, 4);
    EXPECT_EQ(warning(), QStringLiteral("The calibration in force is rounded by 8 %: calibrate at "
                                        "Full Size, zoomed in, or from the ruler"));
    // References of whole 5 pixels: nothing to warn of.
    Form1->Standard1Click();
    series({5, 5, 5});
    EXPECT_EQ(warning(), QString());
}

}  // namespace
