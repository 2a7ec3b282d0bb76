// File > Export Objects... and Export for EcoTaxa... in the windows: the current measurement's
// objects written where the user chooses, a clear message where there is nothing to write, and
// an error that keeps the old file where the path cannot be written.

#include <QFile>

#include "bitmap/vignette.h"
#include "tests/gui/app_fixture.h"

namespace {

// Each test starts with a 900 x 600 picture loaded from scan.jpg, and the coordinates clicked and
// the file names expected further down depend on it.
class Exports : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // A dark bar on paper, which Auto Length finds whole.
        QImage sheet = whitePicture(900, 600);
        // Both upper limits are excluded, so the bar covers x 50 to 249 and y 95 to 104: 200 x 10
        // pixels around (149.5, 99.5). A click at (150, 100) therefore lands on it.
        for (int y = 95; y < 105; ++y) {
            for (int x = 50; x < 250; ++x)
                sheet.setPixel(x, y, qRgb(20, 20, 20));
        }
        const QString file = path(QStringLiteral("scan.jpg"));
        ASSERT_TRUE(sheet.save(file, "JPEG", 95));
        loadPicture(file);
    }
    // The placeholder text keeps a file that cannot be opened apart from one that is empty.
    static QByteArray read(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
};

TEST_F(Exports, NothingToExportSaysSoAndAsksForNoPath) {
    Form1->exportObjects();
    Form1->exportEcoTaxa();
    // Fatal on purpose: the lines below index both messages.
    ASSERT_EQ(messages.messages.size(), 2u);
    EXPECT_TRUE(messages.messages[0].startsWith(QStringLiteral("There are no objects to export")));
    EXPECT_TRUE(
        messages.messages[1].startsWith(QStringLiteral("There are no objects with an outline")));
    // No answer was scripted, and none was asked for: the check for objects comes before the save
    // dialog.
    EXPECT_TRUE(dialogs.savedWith.empty());
}

TEST_F(Exports, TheObjectsTableHoldsEveryRecordBesideThePicture) {
    Form1->Seriesmeasurment();
    click(10, 10);
    click(40, 50);
    Form1->AutoLength1Click();
    click(150, 100);  // the reduced view shows the 900 x 600 sheet unreduced
    ASSERT_EQ(theMeasurement().number, 1) << "Auto Length began a measurement of its own";
    const QString out = path(QStringLiteral("objects.csv"));
    // The answer has to be scripted first, because the export asks for its path before it returns.
    dialogs.answer(out);
    Form1->exportObjects();
    ASSERT_EQ(dialogs.savedWith.size(), 1u);
    EXPECT_EQ(dialogs.savedWith[0], path(QStringLiteral("scan_objects.csv")))
        << "offered beside the picture";
    const QList<QByteArray> lines = read(out).split('\n');
    // At least two, the header and one row; a line end after the last row adds an empty piece to
    // the split.
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("picture,replicate,number,method,"));
    EXPECT_TRUE(lines[1].startsWith("scan.jpg,R1,1,auto,")) << lines[1].toStdString();
    EXPECT_TRUE(messages.errors.empty());
}

TEST_F(Exports, TheEcoTaxaArchiveHoldsTheObjectsWithAnOutline) {
    Form1->AutoLength1Click();
    // An object found with its outline, as Auto Length records one.
    RecordDetail found;
    // The numbers describe the fixture's bar. The length runs between pixel centres, 249 - 50 =
    // 199, while the bounds count pixels, 200 x 10, which gives the area of 2000. The feret is the
    // diagonal of the outline, the root of 199² + 9², or 199.2.
    found.path = {{50, 100}, {249, 100}};
    found.press = {150, 100};
    found.length = 199;
    found.outline = {{50, 95}, {249, 95}, {249, 104}, {50, 104}};
    found.area = 2000;
    found.feret = 199.2;
    found.bounds = QRect(50, 95, 200, 10);
    found.centroid = {149.5, 99.5};
    theMeasurement().autoLengthClick(150, 100, {{50, 100}, {249, 100}}, found,
                                     Form2->Image1->Canvas(), *Form3);
    Form1->Seriesmeasurment();  // a new measurement: nothing with an outline
    Form1->exportEcoTaxa();
    EXPECT_EQ(messages.messages.size(), 1u);
    // Auto Length has to be begun again, since the series measurement replaced the one that held
    // the first record.
    theMeasurement().autoLengthMeasurement(*Form3);
    theMeasurement().autoLengthClick(150, 100, {{50, 100}, {249, 100}}, found,
                                     Form2->Image1->Canvas(), *Form3);
    const QString out = path(QStringLiteral("ecotaxa.zip"));
    dialogs.answer(out);
    Form1->exportEcoTaxa();
    // One dialog for two exports: the refused one asked for no path.
    ASSERT_EQ(dialogs.savedWith.size(), 1u);
    EXPECT_EQ(dialogs.savedWith[0], path(QStringLiteral("ecotaxa_scan.zip")));
    const QByteArray zip = read(out);
    EXPECT_TRUE(zip.startsWith("PK\x03\x04"));
    // A zip archive keeps its entry names uncompressed, so they can be searched for without
    // unpacking it.
    EXPECT_TRUE(zip.contains("ecotaxa_scan.tsv"));
    EXPECT_TRUE(zip.contains("scan_1.png"));
    EXPECT_TRUE(messages.errors.empty());
}

TEST_F(Exports, TheVignettesAreCutFromTheScanAsLoadedWithoutTheMarksDrawnIntoIt) {
    // A deep copy taken before the click, so that marks drawn into the picture later cannot reach
    // it.
    const QImage asLoaded = Form1->Bitmap.copy();
    // Pressed in the full-size view: its midline, cross-hairs and number go into the full-size
    // picture with Full Size.
    Form1->AutoLength1Click();
    // Scale switches the view each time it is called: here to full size for the click, and below
    // back again.
    Form1->Scale();
    click(150, 100);
    ASSERT_EQ(theMeasurement().number, 1);
    Form1->Scale();
    ASSERT_NE(Form1->Bitmap, asLoaded) << "the marks are in the full-size picture";
    const RecordDetail& d = *theMeasurement().animals[0].detail;
    ASSERT_FALSE(d.outline.empty()) << "Auto Length's record keeps the outline found";
    // JPEG blurs the bar's edges, so each side may be one pixel off: the bounds must hold x 51 to
    // 248, y 96 to 103 and stay within x 49 to 250, y 94 to 105.
    EXPECT_TRUE(d.bounds.contains(QRect(51, 96, 198, 8))) << "the bar of 200 x 10 pixels";
    EXPECT_TRUE(QRect(49, 94, 202, 12).contains(d.bounds));
    const QByteArray unmarked = pngBytes(makeVignette(asLoaded, d.bounds, std::nullopt));
    ASSERT_NE(pngBytes(makeVignette(Form1->Bitmap, d.bounds, std::nullopt)), unmarked)
        << "the marks lie in the vignette's part of the picture";
    const QString out = path(QStringLiteral("ecotaxa.zip"));
    dialogs.answer(out);
    Form1->exportEcoTaxa();
    EXPECT_TRUE(read(out).contains(unmarked)) << "the vignette (stored as it is) of the scan";
    EXPECT_TRUE(messages.errors.empty());
}

TEST_F(Exports, APathThatCannotBeWrittenKeepsTheOldFile) {
    Form1->Seriesmeasurment();
    click(10, 10);
    click(40, 50);
    const QString out = path(QStringLiteral("objects.csv"));
    dialogs.answer(out);
    Form1->exportObjects();
    const QByteArray before = read(out);
    // Without this, a first export that wrote nothing would compare equal to itself at the end.
    ASSERT_NE(before, QByteArray("<missing>"));
    dialogs.answer(path(QStringLiteral("no/such/folder/objects.csv")));
    Form1->exportObjects();
    ASSERT_EQ(messages.errors.size(), 1u);
    EXPECT_TRUE(messages.errors[0].contains(QStringLiteral("no/such/folder/objects.csv")));
    EXPECT_EQ(read(out), before);
}

}  // namespace
