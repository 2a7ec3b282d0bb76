#include <sys/stat.h>

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>

#include "tests/gui/app_fixture.h"
#include "tests/jpeg/bmp_probe.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/test_files.h"

namespace {

using PictureLoad = AppFixture;

const QString kFailed = QStringLiteral("unable to load file!");

TEST_F(PictureLoad, ALargeJpegIsShownReducedInAnAreaOfItsFullSize) {
    const QString file = writeFile(QStringLiteral("scan.jpg"), gradientJpeg(3000, 2000));
    Form3->setReplicateText(QStringLiteral("R7"));
    theMeasurement().new_ = false;
    loadPicture(file);

    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(Form1->Bitmap.size(), QSize(3000, 2000));
    EXPECT_EQ(Form1->Bitmap.format(), QImage::Format_RGB888);
    EXPECT_EQ(Form1->bitmap_klein.size(), QSize(974, 649));
    EXPECT_EQ(Form1->bitmap_klein.format(), QImage::Format_RGB32);
    EXPECT_EQ(shown().size(), QSize(974, 649));
    EXPECT_EQ(Form2->Image1->size(), QSize(3000, 2000));
    EXPECT_FALSE(Form2->Image1->autoSize());
    EXPECT_EQ(Form2->windowTitle(), file);
    EXPECT_EQ(Form1->picture, file);
    EXPECT_TRUE(Form1->load);
    EXPECT_EQ(Form3->replicateText(), "R1");
    EXPECT_TRUE(theMeasurement().new_);
    EXPECT_EQ(theMeasurement().mklick, 1);
    // Nearest neighbour: each shown pixel is one pixel of the full-size picture.
    const std::pair<QPoint, QPoint> taken[] = {
        {{0, 0}, {0, 0}}, {{500, 300}, {1540, 924}}, {{973, 648}, {2996, 1996}}};
    for (const auto& [p, source] : taken)
        EXPECT_EQ(shown().pixel(p), Form1->Bitmap.pixel(source)) << p.x() << "," << p.y();
    // A new surface: black marks.
    EXPECT_EQ(Form2->Image1->Canvas().penColor(), QColor(Qt::black));
}

// The image window scrolls over the image area: after a load the full-size picture's size, after
// "Full Size" twice the reduced copy's, which fits the window.
TEST_F(PictureLoad, TheImageWindowScrollsOverTheImageArea) {
    loadPicture(writeFile(QStringLiteral("scan.jpg"), gradientJpeg(3000, 2000)));
    QCoreApplication::processEvents();
    const QScrollArea* scroll = Form2->ScrollBox;
    ASSERT_TRUE(scroll->horizontalScrollBar()->isVisible());
    ASSERT_TRUE(scroll->verticalScrollBar()->isVisible());
    EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 3000 - scroll->viewport()->width());
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 2000 - scroll->viewport()->height());

    Form1->Scale();
    Form1->Scale();
    QCoreApplication::processEvents();
    EXPECT_EQ(Form2->Image1->size(), QSize(974, 649));
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
}

TEST_F(PictureLoad, ASmallJpegIsShownAtFullSize) {
    loadPicture(writeFile(QStringLiteral("small.jpg"), gradientJpeg(800, 600)));
    EXPECT_EQ(shown().size(), QSize(800, 600));
    EXPECT_EQ(Form2->Image1->size(), QSize(800, 600));
    EXPECT_EQ(shown().convertToFormat(QImage::Format_RGB888), Form1->Bitmap);
}

// A grey JPEG is a 24-bit picture like any other JPEG: "Full Size" shows it so and Save Picture
// writes it in 24 bits, grey pixels and all.
TEST_F(PictureLoad, AGreyJpegIsA24BitPicture) {
    loadPicture(writeFile(QStringLiteral("grey.jpg"),
                          encodeGreyJpeg(64, 48, [](int x, int) { return quint8(x * 4); })));
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(Form1->Bitmap.format(), QImage::Format_RGB888);
    Form1->Scale();
    const QString file = path(QStringLiteral("grey.bmp"));
    dialogs.answer(file);
    Form1->Savepicture();
    const BmpProbe bmp{readFile(file)};
    EXPECT_EQ(bmp.bitsPerPixel(), 24);
    EXPECT_EQ(bmp.width(), 64);
    const quint32 p = bmp.rgb(60, 40);
    EXPECT_EQ(p, (p & 0xff) * 0x010101u);
    EXPECT_NEAR(int(p & 0xff), 240, 4);
}

TEST_F(PictureLoad, ATruncatedJpegLoadsWithoutAMessage) {
    loadPicture(writeFile(QStringLiteral("cut.jpg"), truncatedJpeg(gradientJpeg(1024, 768), 0.5)));
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(Form1->Bitmap.size(), QSize(1024, 768));
    EXPECT_TRUE(Form1->load);
    EXPECT_EQ(shown().size(), QSize(866, 649));
}

// A valid progressive file of 570 scans, which other viewers open and a limit of 500 scans refused.
TEST_F(PictureLoad, ManyScansOfASmallPictureLoadWithoutAMessage) {
    const QString file =
        writeFile(QStringLiteral("scans.jpg"), refinedScansJpeg(1001, 651, [](int x, int y) {
                      return quint32(x % 256) << 16 | quint32(y % 256) << 8;
                  }));
    loadPicture(file);
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(Form1->Bitmap.size(), QSize(1001, 651));
    EXPECT_EQ(Form1->picture, file);
    EXPECT_TRUE(Form1->load);
    // The factor 651 / 650, as for a picture 100 wide and 651 high (99 x 650).
    EXPECT_EQ(shown().size(), QSize(999, 650));
    EXPECT_NEAR(qRed(Form1->Bitmap.pixel(200, 100)), 200, 6);
    EXPECT_NEAR(qGreen(Form1->Bitmap.pixel(200, 100)), 100, 6);
}

// What a failed load keeps and what it has already changed, for each kind of bad file.
struct BadFile {
    const char* name;
    std::function<QByteArray()> bytes;  // nullptr: no file at all
    QSize bitmapAfter;                  // (-1, -1): Bitmap kept; otherwise the new Bitmap's size
    bool whiteBitmap;
};

class FailedLoad : public PictureLoad, public ::testing::WithParamInterface<BadFile> {};

TEST_P(FailedLoad, ShowsTheMessageOnceAndKeepsThePicture) {
    const QString good = writeFile(QStringLiteral("good.jpg"), gradientJpeg(1500, 1300));
    loadPicture(good);
    ASSERT_TRUE(messages.messages.empty());
    const QImage bitmap = Form1->Bitmap, klein = Form1->bitmap_klein;
    click(10, 10);  // a mark on the shown picture, which must stay
    const QImage marked = shown().copy();
    theMeasurement().mklick = 0;
    theMeasurement().new_ = false;
    Form3->setReplicateText(QStringLiteral("R5"));

    const BadFile& bad = GetParam();
    const QString file = bad.bytes ? writeFile(QStringLiteral("bad.jpg"), bad.bytes())
                                   : path(QStringLiteral("missing.jpg"));
    loadPicture(file);

    EXPECT_EQ(messages.messages, std::vector<QString>{kFailed});
    EXPECT_TRUE(messages.errors.empty());
    // Changed already.
    EXPECT_EQ(Form2->windowTitle(), file);
    EXPECT_EQ(Form3->replicateText(), "R1");
    EXPECT_TRUE(theMeasurement().new_);
    EXPECT_EQ(theMeasurement().mklick, 1);
    EXPECT_EQ(Form1->OpenDialog1.FileName, file);
    // Kept.
    EXPECT_EQ(Form1->bitmap_klein, klein);
    EXPECT_EQ(shown(), marked);
    EXPECT_EQ(Form2->Image1->size(), QSize(1500, 1300));
    EXPECT_EQ(Form1->picture, good);
    EXPECT_TRUE(Form1->load);
    if (bad.bitmapAfter == QSize(-1, -1)) {
        EXPECT_EQ(Form1->Bitmap, bitmap);
    } else {
        EXPECT_EQ(Form1->Bitmap.size(), bad.bitmapAfter);
        if (bad.whiteBitmap) {
            EXPECT_EQ(Form1->Bitmap.format(), QImage::Format_RGB888);
            EXPECT_EQ(Form1->Bitmap.pixelColor(0, 0), QColor(Qt::white));
            EXPECT_EQ(Form1->Bitmap.pixelColor(47, 31), QColor(Qt::white));
        } else {
            EXPECT_TRUE(Form1->Bitmap.isNull());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, FailedLoad,
    ::testing::Values(
        BadFile{"Missing", nullptr, {-1, -1}, false},
        BadFile{"TextFile",
                [] { return QByteArray("Flatbed;24\r\nthis is no picture\r\n"); },
                {-1, -1},
                false},
        BadFile{"HalfAMarker", [] { return QByteArray("\xFF\xD8\xFF", 3); }, {-1, -1}, false},
        BadFile{"Empty", [] { return QByteArray(); }, {0, 0}, false},
        BadFile{"Undecodable", [] { return undecodableJpeg(); }, {48, 32}, true},
        // Scans over the whole picture, one pass each: the 501st is refused.
        BadFile{"TooManyPasses", [] { return manyScansJpeg(48, 32, 501); }, {48, 32}, true},
        // Mended: a few bytes claiming 65000 x 65000 leave an empty bitmap, not 12 GB of white.
        BadFile{"Bomb", [] { return bombJpegHeader(65000, 65000); }, {0, 0}, false},
        // libjpeg reads no header of a picture without pixels, nor of a side over 65500.
        BadFile{"ZeroPixels", [] { return bombJpegHeader(0, 480); }, {-1, -1}, false},
        BadFile{"Side65535", [] { return bombJpegHeader(65535, 1); }, {-1, -1}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The widest picture libjpeg takes, one row high: its reduced copy, 1000 x 0, holds no pixel.
TEST_F(PictureLoad, AOneRowPictureLoadsWithAnEmptyReducedCopy) {
    const QString file = writeFile(QStringLiteral("row.jpg"), bombJpegHeader(65500, 1));
    loadPicture(file);
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_TRUE(messages.errors.empty());
    EXPECT_EQ(Form1->Bitmap.size(), QSize(65500, 1));
    EXPECT_TRUE(Form1->bitmap_klein.isNull());
    EXPECT_TRUE(shown().isNull());
    EXPECT_EQ(Form2->Image1->size(), QSize(65500, 1));
    EXPECT_TRUE(Form1->load);
    EXPECT_EQ(Form1->picture, file);
    // Clicks are still measured; there is just nothing to draw on.
    Form1->Seriesmeasurment();
    click(10, 0);
    click(40, 0);
    EXPECT_EQ(theMeasurement().animals[0].length, 30);
    // "Full Size" shows the row itself, and back again.
    Form1->Scale();
    EXPECT_EQ(shown().size(), QSize(65500, 1));
    Form1->Scale();
    EXPECT_TRUE(shown().isNull());
    EXPECT_TRUE(messages.errors.empty());
}

// Files that are no picture and must not be read to their end: a device that never ends, a pipe
// that no one writes to, and a file larger than all the memory there is (sparse: it takes no
// disk). Each fails as a file that cannot be opened does, and nothing is read.
TEST_F(PictureLoad, ADeviceAPipeOrAFileLargerThanMemoryIsRefusedUnread) {
    const QString good = writeFile(QStringLiteral("good.jpg"), gradientJpeg(400, 300));
    loadPicture(good);
    ASSERT_TRUE(messages.messages.empty());
    const QImage bitmap = Form1->Bitmap;

    const QString pipe = path(QStringLiteral("pipe.jpg"));
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString huge = path(QStringLiteral("huge.jpg"));
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\xFF\xD8\xFF", 3);
        ASSERT_TRUE(f.resize(qint64(1) << 40));
    }
    for (const QString& file : {QStringLiteral("/dev/zero"), pipe, huge}) {
        SCOPED_TRACE(file.toStdString());
        messages.messages.clear();
        theMeasurement().mklick = 0;
        loadPicture(file);
        EXPECT_EQ(messages.messages, std::vector<QString>{kFailed});
        EXPECT_TRUE(messages.errors.empty());
        EXPECT_EQ(Form2->windowTitle(), file);
        EXPECT_EQ(theMeasurement().mklick, 1);
        EXPECT_EQ(Form1->Bitmap, bitmap);
        EXPECT_EQ(Form1->picture, good);
    }
}

TEST_F(PictureLoad, AFailedFirstLoadLeavesTheProgramWithoutAPicture) {
    loadPicture(writeFile(QStringLiteral("notes.txt"), QByteArray("hello")));
    EXPECT_EQ(messages.messages, std::vector<QString>{kFailed});
    EXPECT_FALSE(Form1->load);
    EXPECT_EQ(shown().size(), QSize(129, 129));
    Form1->Scale();  // nothing to switch to
    EXPECT_TRUE(Form2->Image1->autoSize());
    EXPECT_EQ(shown().size(), QSize(129, 129));
}

TEST_F(PictureLoad, ACancelledDialogChangesNothing) {
    theMeasurement().mklick = 0;
    dialogs.answer(std::nullopt);
    Form1->loadpicture();
    EXPECT_EQ(Form2->windowTitle(), "Image");
    EXPECT_EQ(theMeasurement().mklick, 0);
    EXPECT_TRUE(Form1->OpenDialog1.FileName.isEmpty());
}

TEST_F(PictureLoad, TheOpenDialogOpensWithTheLastPathChosen) {
    const QString missing = path(QStringLiteral("nowhere.jpg"));
    loadPicture(missing);
    dialogs.answer(std::nullopt);
    Form1->loadpicture();
    ASSERT_EQ(dialogs.openedWith.size(), 2u);
    EXPECT_EQ(dialogs.openedWith[0], "");
    EXPECT_EQ(dialogs.openedWith[1], missing);
}

TEST_F(PictureLoad, FromTheClipboardAPrivateCopyOfTheSameSizeAndDepth) {
    loadPicture(writeFile(QStringLiteral("first.jpg"), gradientJpeg(300, 200)));
    theMeasurement().mklick = 0;
    theMeasurement().new_ = false;
    Form3->setReplicateText(QStringLiteral("R4"));

    QImage picture(1300, 700, QImage::Format_RGB32);
    picture.fill(QColor(10, 200, 30));
    QGuiApplication::clipboard()->setImage(picture);
    Form1->FromClipboard1Click();
    QGuiApplication::clipboard()->setImage(whitePicture(5, 5));  // the copy is our own

    EXPECT_EQ(Form1->Bitmap.size(), QSize(1300, 700));
    EXPECT_EQ(Form1->Bitmap.depth(), 32);
    EXPECT_EQ(Form1->Bitmap.pixelColor(100, 100), QColor(10, 200, 30));
    EXPECT_EQ(Form1->bitmap_klein.size(), QSize(999, 538));
    EXPECT_EQ(shown().size(), QSize(999, 538));
    EXPECT_EQ(Form2->Image1->size(), QSize(1300, 700));
    EXPECT_TRUE(Form1->load);
    // The file's caption and path, the replicate and the series state stay.
    EXPECT_TRUE(Form2->windowTitle().endsWith(QStringLiteral("first.jpg")));
    EXPECT_TRUE(Form1->picture.endsWith(QStringLiteral("first.jpg")));
    EXPECT_EQ(Form3->replicateText(), "R4");
    EXPECT_EQ(theMeasurement().mklick, 0);
    EXPECT_FALSE(theMeasurement().new_);
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_TRUE(messages.errors.empty());
}

// What another program puts on the clipboard claims to be a picture but does not decode.
TEST_F(PictureLoad, AClipboardPictureThatCannotBeCopiedIsReportedAndLeavesAnEmptyBitmap) {
    loadPicture(writeFile(QStringLiteral("first.jpg"), gradientJpeg(300, 200)));
    const QImage klein = Form1->bitmap_klein, onScreen = shown();
    auto* data = new QMimeData;
    data->setData(QStringLiteral("application/x-qt-image"), QByteArray("\x89PNG broken"));
    QGuiApplication::clipboard()->setMimeData(data);
    ASSERT_TRUE(QGuiApplication::clipboard()->mimeData()->hasImage());

    Form1->FromClipboard1Click();

    EXPECT_EQ(messages.errors,
              std::vector<QString>{QStringLiteral("Cannot copy the picture on the clipboard.")});
    EXPECT_TRUE(Form1->Bitmap.isNull());
    EXPECT_EQ(Form1->bitmap_klein, klein);
    EXPECT_EQ(shown(), onScreen);
    EXPECT_EQ(Form2->Image1->size(), QSize(300, 200));
    EXPECT_TRUE(Form1->load);
    EXPECT_TRUE(Form1->picture.endsWith(QStringLiteral("first.jpg")));
}

TEST_F(PictureLoad, TextOnTheClipboardChangesNothing) {
    QGuiApplication::clipboard()->setText(QStringLiteral("no picture"));
    Form1->FromClipboard1Click();
    EXPECT_FALSE(Form1->load);
    EXPECT_TRUE(Form1->Bitmap.isNull());
    EXPECT_EQ(shown().size(), QSize(129, 129));
    EXPECT_TRUE(messages.errors.empty());
}

}  // namespace
