#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>

#include "tests/gui/app_fixture.h"
#include "tests/support/jpeg_fixtures.h"

namespace {

// A 2000 x 1300 picture: reduced by exactly 2 to 1000 x 650.
class FullSize : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        loadPicture(writeFile(QStringLiteral("scan.jpg"), gradientJpeg(2000, 1300)));
        ASSERT_EQ(shown().size(), QSize(1000, 650));
        Form1->Counting1Click();
    }
    static bool dark(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 40; }
};

TEST_F(FullSize, MarksOfTheReducedViewVanish) {
    click(500, 300);
    ASSERT_TRUE(dark(shown(), 495, 300));
    Form1->Scale();
    EXPECT_TRUE(Form2->Image1->autoSize());
    EXPECT_EQ(shown().size(), QSize(2000, 1300));
    EXPECT_EQ(shown(), Form1->Bitmap);
    EXPECT_EQ(Form2->Image1->size(), QSize(2000, 1300));
    EXPECT_FALSE(dark(shown(), 990, 600));
    EXPECT_EQ(Form2->Image1->Canvas().penColor(), QColor(Qt::black));
}

TEST_F(FullSize, MarksOfTheFullSizeViewBecomePartOfThePicture) {
    Form1->Scale();
    Form1->Edit1->setText(QStringLiteral("30"));
    click(1000, 600);  // arms reach 29 px: 14 px in the reduced view
    ASSERT_TRUE(dark(shown(), 980, 600));
    Form1->Scale();
    EXPECT_FALSE(Form2->Image1->autoSize());
    EXPECT_TRUE(dark(Form1->Bitmap, 980, 600));
    EXPECT_EQ(shown().size(), QSize(1000, 650));
    EXPECT_TRUE(dark(shown(), 490, 300));
    // After two toggles the area has the reduced picture's size: no empty margin.
    EXPECT_EQ(Form2->Image1->size(), QSize(1000, 650));
    // And they stay part of it when the full size is shown again.
    Form1->Scale();
    EXPECT_TRUE(dark(shown(), 980, 600));
}

TEST_F(FullSize, MarksOfTheFullSizeViewReachThePictureOnlyWithFullSize) {
    Form1->Scale();
    Form1->Edit1->setText(QStringLiteral("30"));
    click(1000, 600);
    EXPECT_FALSE(dark(Form1->Bitmap, 980, 600));
    Form1->Scale();
    EXPECT_TRUE(dark(Form1->Bitmap, 980, 600));
    EXPECT_TRUE(dark(shown(), 490, 300));
}

TEST_F(FullSize, SingleMeasurementDropsTheMarksOfTheFullSizeView) {
    Form1->Scale();
    Form1->Edit1->setText(QStringLiteral("30"));
    click(1000, 600);
    Form1->SingleMeasurement1Click();
    EXPECT_FALSE(dark(shown(), 980, 600));
    EXPECT_FALSE(dark(Form1->Bitmap, 980, 600));
}

TEST_F(FullSize, ThePictureKeepsWhatTheFullSizeViewShowed) {
    Form1->Scale();
    Form1->SingleMeasurement1Click();
    // Lines from corner to corner: through every row, across the whole width.
    for (const QPoint p : {QPoint(0, 0), QPoint(1999, 1299), QPoint(1999, 0), QPoint(0, 1299)})
        click(p.x(), p.y());
    const QImage painted = Form2->Image1->grab().toImage().convertToFormat(QImage::Format_RGB888);
    ASSERT_TRUE(dark(painted, 1000, 650));
    Form1->Scale();
    EXPECT_TRUE(painted == Form1->Bitmap);
}

TEST_F(FullSize, SingleMeasurementShowsTheFullSizePictureUnscaled) {
    click(50, 50);
    Form1->SingleMeasurement1Click();
    EXPECT_EQ(shown(), Form1->Bitmap);
    EXPECT_EQ(shown().size(), QSize(2000, 1300));
    EXPECT_FALSE(Form2->Image1->autoSize());              // the view state stays
    EXPECT_EQ(Form2->Image1->size(), QSize(2000, 1300));  // the area already had this size
    EXPECT_EQ(Form2->Image1->Canvas().penColor(), QColor(Qt::black));
    // Clicks now measure pixels of the full-size picture.
    click(100, 100);
    click(1900, 100);
    EXPECT_EQ(theMeasurement().laenge, 1800);
    EXPECT_TRUE(dark(shown(), 1000, 100));
}

// A JPEG whose header reads but whose data does not leaves a white Bitmap of the header's size
// (48 x 32) while the full-size view still shows the earlier picture: "Full Size" then draws that
// picture, with its marks, into the white Bitmap at (0, 0) and shows the result reduced.
TEST_F(FullSize, AfterALoadThatFailsInTheDataTheShownPictureIsDrawnIntoTheNewBitmap) {
    Form1->Scale();
    click(20, 15);  // arms from (11, 15) to (29, 15) and (20, 6) to (20, 24), black
    const QImage before = shown().copy();
    loadPicture(writeFile(QStringLiteral("broken.jpg"), undecodableJpeg()));
    ASSERT_EQ(messages.messages, std::vector<QString>{QStringLiteral("unable to load file!")});
    ASSERT_EQ(Form1->Bitmap.size(), QSize(48, 32));
    ASSERT_EQ(Form1->Bitmap.pixelColor(40, 30), QColor(Qt::white));

    Form1->Scale();
    const QImage& bitmap = Form1->Bitmap;
    ASSERT_EQ(bitmap.size(), QSize(48, 32));
    EXPECT_EQ(bitmap.format(), QImage::Format_RGB888);
    EXPECT_EQ(bitmap.pixelColor(15, 15), QColor(Qt::black));
    EXPECT_EQ(bitmap.pixelColor(20, 24), QColor(Qt::black));
    EXPECT_NE(bitmap.pixelColor(40, 30), QColor(Qt::white));
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 48; ++x)
            ASSERT_EQ(bitmap.pixel(x, y), before.pixel(x, y)) << x << "," << y;
    }
    // The 48 x 32 picture fits, so its reduced copy is itself, shown in an area of its size.
    EXPECT_FALSE(Form2->Image1->autoSize());
    EXPECT_EQ(Form2->Image1->size(), QSize(48, 32));
    EXPECT_EQ(shown().size(), QSize(48, 32));
    EXPECT_EQ(shown().pixel(40, 30), before.pixel(40, 30));
}

// A picture that fits is shown as it is and is its own reduced copy: the full-size picture, the
// reduced copy and the shown picture may hold the very same pixels until a mark is made. The mark
// stays on the shown picture; "Full Size" then shows the picture without it.
class PictureThatFits : public AppFixture, public ::testing::WithParamInterface<bool> {
protected:
    static bool dark(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 40; }
};

TEST_P(PictureThatFits, KeepsTheMarksOffTheFullSizePictureAndTheReducedCopy) {
    if (GetParam()) {
        QImage picture(400, 300, QImage::Format_RGB32);
        picture.fill(QColor(60, 120, 180));
        QGuiApplication::clipboard()->setImage(picture);
        Form1->FromClipboard1Click();
    } else {
        loadPicture(writeFile(QStringLiteral("small.jpg"), gradientJpeg(400, 300)));
    }
    ASSERT_EQ(Form1->bitmap_klein.size(), QSize(400, 300));
    const QImage bitmap = Form1->Bitmap.copy(), klein = Form1->bitmap_klein.copy();
    Form1->Counting1Click();
    click(200, 150);
    ASSERT_TRUE(dark(shown(), 195, 150));
    EXPECT_EQ(Form1->Bitmap, bitmap);
    EXPECT_EQ(Form1->bitmap_klein, klein);
    Form1->Scale();
    EXPECT_FALSE(dark(shown(), 195, 150));
    EXPECT_EQ(shown(), bitmap);
}

INSTANTIATE_TEST_SUITE_P(Sources, PictureThatFits, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Clipboard" : "Jpeg"; });

using NoPicture = AppFixture;

TEST_F(NoPicture, SingleMeasurementKeepsTheShownPicture) {
    click(20, 20);
    const QImage before = shown();
    Form1->SingleMeasurement1Click();
    EXPECT_EQ(shown(), before);
    EXPECT_EQ(shown().size(), QSize(129, 129));
}

TEST_F(NoPicture, FullSizeDoesNothing) {
    click(20, 20);
    const QImage before = shown();
    Form1->Scale();
    Form1->Scale();
    EXPECT_EQ(shown(), before);
    EXPECT_TRUE(Form2->Image1->autoSize());
    EXPECT_TRUE(Form1->Bitmap.isNull());
}

}  // namespace
