/*
 * Saves the picture through the main form, with the file dialog answered in advance, then reads
 * the written bitmap back and compares it pixel by pixel with what the window showed. The fixture
 * loads a gradient JPEG, switches to counting and picks a red pen; a test adds clicks and calls
 * save(). Saving draws the click count into the shown picture itself, so tests that check the
 * stamp copy shown() beforehand and build the expected pixels from that copy. Failed and cancelled
 * saves go the same way, with the stamp left in place.
 */
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>

#include "picture/colour_box.h"
#include "tests/gui/app_fixture.h"
#include "tests/gui/surface_text.h"
#include "tests/jpeg/bmp_probe.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/test_files.h"

namespace {

// The click count as Save Picture stamps it on `picture`, and the rectangle around its white box
// where nothing else may differ.
QImage stamped(const QImage& picture, const QString& count) {
    return withSurfaceText(picture, QPoint(5, 5), count);
}
QRect aroundStamp(const QImage& picture, const QString& count) {
    // The stamp starts at (5, 5), so a margin of 5 reaches exactly to the picture's corner (0, 0);
    // a wider one would ask for pixels at negative coordinates.
    return surfaceTextBox(picture, QPoint(5, 5), count).adjusted(-5, -5, 5, 5);
}

// The 0xRRGGBB pixels of the rectangle `r` of a saved file or a picture.
std::vector<quint32> region(const BmpProbe& bmp, QRect r) {
    std::vector<quint32> out;
    // QRect::bottom() and right() are the last row and column inside the rectangle, hence <=: a
    // height of 650 from 0 runs over rows 0 to 649.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            out.push_back(bmp.rgb(x, y));
    return out;
}

std::vector<quint32> region(const QImage& image, QRect r) {
    std::vector<quint32> out;
    // Must visit the pixels in the same row-by-row order as the overload above, since the two
    // vectors are compared element by element. The mask drops the alpha byte that QImage::pixel()
    // puts on top.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            out.push_back(image.pixel(x, y) & 0xffffff);
    return out;
}

class SavePicture : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        loadPicture(writeFile(QStringLiteral("scan.jpg"), gradientJpeg(2000, 1300)));
        Form1->Counting1Click();
        // Picked after loading, because showing a picture sets the pen back to black.
        Form1->ColorBox1->selectName(QStringLiteral("clRed"));
    }
    DistinctTextStyle style;
    // Marks are 30 pixels apart, so cross-hairs of size 10 do not touch, and lie far from the
    // stamp in the top left corner. Twelve clicks end at x = 200 + 30 * 11 = 530, still inside the
    // 1000-pixel view.
    void clicks(int n) {
        for (int i = 0; i < n; ++i)
            click(200 + 30 * i, 400);
    }
    // The answer has to be in place before Savepicture() asks for it. The path is returned whether
    // or not the file was written, so failing saves can use this too.
    QString save(const QString& name) {
        const QString file = path(name);
        dialogs.answer(file);
        Form1->Savepicture();
        return file;
    }
};

TEST_F(SavePicture, TheReducedViewIsSavedIn32BitsWithItsMarksAndTheStamp) {
    clicks(12);
    // Taken with the marks already drawn but before the stamp; without copy() it could not serve
    // as the unstamped original.
    const QImage before = shown().copy();
    const QString file = save(QStringLiteral("marked.bmp"));
    EXPECT_TRUE(messages.errors.empty());
    const BmpProbe bmp{readFile(file)};
    ASSERT_EQ(bmp.magic(), "BM");
    EXPECT_EQ(bmp.bitsPerPixel(), 32);
    // The 2000 x 1300 scan is shown at half its size.
    EXPECT_EQ(bmp.width(), 1000);
    EXPECT_EQ(bmp.height(), 650);
    // A cross-hair of the first click, its centre left alone.
    EXPECT_EQ(bmp.rgb(197, 400), 0xFF0000u);
    EXPECT_EQ(bmp.rgb(200, 403), 0xFF0000u);
    EXPECT_NE(bmp.rgb(200, 400), 0xFF0000u);
    // The click count stamped at (5, 5) on its white box, the picture's own pixels around it.
    const QRect around = aroundStamp(before, QStringLiteral("12"));
    EXPECT_EQ(around.topLeft(), QPoint(0, 0));
    EXPECT_EQ(region(bmp, around), region(stamped(before, QStringLiteral("12")), around));
    EXPECT_EQ(bmp.rgb(5, 5), 0xFFFFFFu);
    EXPECT_EQ(bmp.rgb(4, 4), before.pixel(4, 4) & 0xffffffu);
    // Shows that the check above means something: the picture is not white just outside the box,
    // so a box one pixel too large would be noticed.
    EXPECT_NE(bmp.rgb(4, 4), 0xFFFFFFu);
    // Every saved pixel is the shown one.
    EXPECT_EQ(region(bmp, QRect(0, 0, 1000, 650)), region(shown(), QRect(0, 0, 1000, 650)));
}

TEST_F(SavePicture, TheFullSizeViewIsSavedIn24Bits) {
    // Switched before clicking, so that the marks go onto the full-size picture that is saved.
    Form1->Scale();
    clicks(2);
    const QImage before = shown().copy();
    const BmpProbe bmp{readFile(save(QStringLiteral("full.bmp")))};
    EXPECT_EQ(bmp.bitsPerPixel(), 24);
    const QRect around = aroundStamp(before, QStringLiteral("2"));
    EXPECT_EQ(region(bmp, around), region(stamped(before, QStringLiteral("2")), around));
    EXPECT_EQ(bmp.width(), 2000);
    EXPECT_EQ(bmp.height(), 1300);
    // The second click is at x = 230, and a cross-hair of size 10 reaches 5 pixels to the left, to
    // x = 225.
    EXPECT_EQ(bmp.rgb(230 - 5, 400), 0x000000u);  // showing the full size made the pen black
    // The last pixel of the last row, which a truncated or shifted file would get wrong.
    EXPECT_EQ(bmp.rgb(1999, 1299), Form1->Bitmap.pixel(1999, 1299) & 0xffffffu);
}

// A clipboard picture keeps its depth as the full-size picture: shown at full size it is saved
// in that depth; its reduced copy, like every other, in 32 bits.
struct ClipboardDepth {
    const char* name;
    QImage::Format format;
    // Expected both of the loaded picture and of the file saved at full size.
    int bitsPerPixel;
};

class SaveClipboardPicture : public SavePicture,
                             public ::testing::WithParamInterface<ClipboardDepth> {};

TEST_P(SaveClipboardPicture, InItsOwnDepthAtFullSize) {
    QImage picture(400, 300, GetParam().format);
    picture.fill(QColor(1, 2, 3));
    // One differing pixel in the bottom right corner reveals flipped rows, mirrored columns or
    // swapped colour channels: (200, 100, 50) must come back as 0xC86432, while the left end of
    // the same row stays 0x010203.
    picture.setPixelColor(399, 299, QColor(200, 100, 50));
    QGuiApplication::clipboard()->setImage(picture);
    Form1->FromClipboard1Click();
    ASSERT_TRUE(messages.errors.empty());
    EXPECT_EQ(Form1->Bitmap.depth(), GetParam().bitsPerPixel);

    // At 400 x 300 the picture is not shrunk, so the corner pixel keeps its coordinates in the
    // reduced copy.
    const BmpProbe reduced{readFile(save(QStringLiteral("reduced.bmp")))};
    EXPECT_EQ(reduced.bitsPerPixel(), 32);
    EXPECT_EQ(reduced.rgb(399, 299), 0xC86432u);

    Form1->Scale();
    const BmpProbe full{readFile(save(QStringLiteral("full.bmp")))};
    EXPECT_EQ(full.bitsPerPixel(), GetParam().bitsPerPixel);
    EXPECT_EQ(full.width(), 400);
    EXPECT_EQ(full.height(), 300);
    EXPECT_EQ(full.rgb(399, 299), 0xC86432u);
    EXPECT_EQ(full.rgb(0, 299), 0x010203u);
}

INSTANTIATE_TEST_SUITE_P(Depths, SaveClipboardPicture,
                         ::testing::Values(ClipboardDepth{"Rgb888", QImage::Format_RGB888, 24},
                                           ClipboardDepth{"Rgb32", QImage::Format_RGB32, 32}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SavePicture, ALaterShorterStampLeavesTheEarlierDigitsBesideIt) {
    clicks(12);
    const QImage before = shown().copy();
    dialogs.answer(std::nullopt);
    Form1->Savepicture();  // cancelled: the stamp stays on the picture, nothing is written
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("never.bmp"))));
    // Counting starts afresh here: the next stamp reads 3, not 15.
    Form1->Counting1Click();
    clicks(3);
    const BmpProbe bmp{readFile(save(QStringLiteral("twice.bmp")))};

    // "3" on its box over "12" on its box: 32.
    const QImage twelve = stamped(before, QStringLiteral("12"));
    // Built in the order the stamps were drawn, the later box covering the start of the earlier
    // one.
    const QImage thirtyTwo = stamped(twelve, QStringLiteral("3"));
    const QRect around = aroundStamp(before, QStringLiteral("12"));
    EXPECT_EQ(region(bmp, around), region(thirtyTwo, around));
    // The "2" of "12" is what tells the two apart.
    const QRect three = surfaceTextBox(before, QPoint(5, 5), QStringLiteral("3"));
    // From the column after the box of "3" to the right edge of the compared area. If the box
    // ended at x = 12 and the area at 25, this would start at 13 and be 13 wide.
    const QRect rightOfThree(three.right() + 1, 5, around.right() - three.right(), three.height());
    // Without this difference the comparison above would also pass if the earlier digits had been
    // wiped.
    EXPECT_NE(region(thirtyTwo, rightOfThree),
              region(stamped(before, QStringLiteral("3")), rightOfThree));
}

TEST_F(SavePicture, AnyExtensionGetsABitmapAndAnExistingFileIsReplaced) {
    const QString file = path(QStringLiteral("photo.jpg"));
    ::writeFile(file, QByteArray("old content"));
    save(QStringLiteral("photo.jpg"));
    const QByteArray bytes = readFile(file);
    EXPECT_EQ(bytes.left(2), "BM");
    // The size in the header equals the real length, so nothing of a longer or shorter old file is
    // mixed in.
    EXPECT_EQ(BmpProbe{bytes}.fileSize(), quint32(bytes.size()));
}

TEST_F(SavePicture, AFailedWriteIsReportedAndLeavesTheOldFile) {
    const QString file = path(QStringLiteral("keep.bmp"));
    ::writeFile(file, QByteArray("previous picture"));
    {
        // 1000 x 650 pixels at 4 bytes are 2,600,000 bytes, far beyond the 65,536 allowed here, so
        // the write must fail. The block ends the limit before the results are read.
        FileSizeLimit limit(64 * 1024);
        ASSERT_TRUE(limit.active());
        save(QStringLiteral("keep.bmp"));
    }
    ASSERT_EQ(messages.errors.size(), 1u);
    EXPECT_TRUE(messages.errors[0].contains(file)) << messages.errors[0].toStdString();
    EXPECT_EQ(readFile(file), "previous picture");
    // Counts keep.bmp itself; a partly written file left beside it under a similar name would make
    // it two.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("keep*")}, QDir::Files).size(), 1);
}

TEST_F(SavePicture, APathInAMissingFolderIsReportedWithItsFullPathAndTheStampStays) {
    clicks(4);
    const QImage before = shown().copy();
    save(QStringLiteral("no/such/folder/p.bmp"));
    ASSERT_EQ(messages.errors.size(), 1u);
    EXPECT_TRUE(
        messages.errors[0].startsWith(QStringLiteral("Cannot create file \"%1\"")
                                          .arg(path(QStringLiteral("no/such/folder/p.bmp")))))
        << messages.errors[0].toStdString();
    const QRect around = aroundStamp(before, QStringLiteral("4"));
    // The stamp is drawn before the file is created, so a failed save does not take it back.
    EXPECT_EQ(region(shown(), around), region(stamped(before, QStringLiteral("4")), around));
}

TEST_F(SavePicture, TheSaveDialogIsSharedWithSaveMeasurement) {
    const QString measurement = path(QStringLiteral("data.csv"));
    dialogs.answer(measurement);
    Form1->SaveMeasurement1Click();
    dialogs.answer(std::nullopt);
    Form1->Savepicture();
    ASSERT_EQ(dialogs.savedWith.size(), 2u);
    // The second dialog, although for a picture and cancelled, was handed the name chosen for the
    // measurement.
    EXPECT_EQ(dialogs.savedWith[1], measurement);
    const QString picture = save(QStringLiteral("pic.bmp"));
    dialogs.answer(std::nullopt);
    Form1->SaveMeasurement1Click();
    EXPECT_EQ(dialogs.savedWith.back(), picture);
}

}  // namespace
