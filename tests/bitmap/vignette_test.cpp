#include "bitmap/vignette.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "bitmap/loaded_pixels.h"

#include "tests/support/printers.h"

namespace {

// A picture whose every pixel says where it is, so that a cut shows which part it came from.
QImage where(int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 16 + y / 256));
    return image;
}

TEST(Vignette, TheBoxAndATenthOfItsLongerSideAroundItCutBackAtTheEdges) {
    const QSize picture(1000, 800);
    struct Case {
        QRect bbox;
        QRect source;
    };
    const Case cases[] = {
        {QRect(400, 300, 200, 50), QRect(380, 280, 240, 90)},  // margin 20
        {QRect(400, 300, 30, 10), QRect(392, 292, 46, 26)},    // at least 8
        {QRect(400, 300, 101, 5), QRect(389, 289, 123, 27)},   // a tenth rounded up: 11
        {QRect(5, 790, 100, 10), QRect(0, 780, 115, 20)},      // cut at the left and bottom
        {QRect(0, 0, 1000, 800), QRect(0, 0, 1000, 800)},
        {QRect(2000, 2000, 10, 10), QRect()},  // outside
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vignetteSource(c.bbox, picture), c.source) << c.bbox.x() << "," << c.bbox.y();
    }
}

TEST(Vignette, MarksDrawnIntoThePictureSinceItWasLoadedAreNotShown) {
    // A record's midline, its number's white box and a click line, across the object and
    // beyond the cut; the bar's band below stays as it was.
    for (QImage::Format format : {QImage::Format_RGB888, QImage::Format_RGB32}) {
        const QImage picture = where(600, 400).convertToFormat(format);
        QImage marked = picture.copy();
        {
            QPainter painter(&marked);
            painter.setPen(QPen(Qt::white, 2));
            painter.drawLine(QPoint(150, 120), QPoint(420, 190));
            painter.fillRect(QRect(300, 140, 14, 12), Qt::white);
            painter.setPen(QPen(Qt::red, 1));
            painter.drawLine(QPoint(0, 160), QPoint(599, 170));
        }
        LoadedPixels loaded;
        loaded.keepBeforeReplacing(picture, marked);
        ASSERT_FALSE(loaded.empty());
        const QRect bbox(200, 130, 180, 50);
        for (const std::optional<double> pxPerMm : {std::optional<double>(), std::optional(12.0)}) {
            const QImage scan = makeVignette(picture, bbox, pxPerMm);
            EXPECT_EQ(makeVignette(marked, bbox, pxPerMm, &loaded), scan) << format;
            EXPECT_NE(makeVignette(marked, bbox, pxPerMm), scan) << "the marks lie in the cut";
        }
    }
}

TEST(Vignette, WithoutACalibrationTheCutAloneAsLoaded) {
    const QImage picture = where(600, 400);
    const QImage v = makeVignette(picture, QRect(100, 50, 40, 30), std::nullopt);
    ASSERT_EQ(v.size(), QSize(56, 46));  // margins of 8
    EXPECT_EQ(v.format(), QImage::Format_RGB888);
    for (int y = 0; y < v.height(); ++y)
        for (int x = 0; x < v.width(); ++x)
            ASSERT_EQ(v.pixel(x, y), picture.pixel(92 + x, 42 + y)) << x << "," << y;
    EXPECT_TRUE(makeVignette(picture, QRect(900, 900, 5, 5), 12.0).isNull());
    EXPECT_EQ(makeVignette(picture, QRect(100, 50, 40, 30), 0.0).size(), QSize(56, 46));
}

// At 12 px/mm the bar is 12 pixels long, 3 thick, 4 from the band's left and top; the band is
// 3 + 2 x 4 = 11 high, white. At 350 px/mm the bar is wider than the cut, which is widened.
TEST(Vignette, AOneMillimetreBarInABandBelowWhereACalibrationIsInForce) {
    const QImage picture = where(600, 400);
    const QImage v = makeVignette(picture, QRect(100, 50, 40, 30), 12.0);
    ASSERT_EQ(v.size(), QSize(56, 46 + 11));
    for (int y = 0; y < 46; ++y)
        for (int x = 0; x < 56; ++x)
            ASSERT_EQ(v.pixel(x, y), picture.pixel(92 + x, 42 + y));
    int black = 0;
    for (int y = 46; y < v.height(); ++y) {
        for (int x = 0; x < v.width(); ++x) {
            const bool bar = y >= 50 && y < 53 && x >= 4 && x < 16;
            ASSERT_EQ(v.pixel(x, y), bar ? qRgb(0, 0, 0) : qRgb(255, 255, 255)) << x << "," << y;
            black += bar;
        }
    }
    EXPECT_EQ(black, 36);

    const QImage wide = makeVignette(picture, QRect(100, 50, 40, 30), 350.4);
    ASSERT_EQ(wide.size(), QSize(350 + 8, 46 + 11));
    EXPECT_EQ(wide.pixel(353, 51), qRgb(0, 0, 0));
    EXPECT_EQ(wide.pixel(354, 51), qRgb(255, 255, 255));
    EXPECT_EQ(wide.pixel(100, 10), qRgb(255, 255, 255)) << "the widening is white";
    EXPECT_EQ(scaleBarLength(0.3), 1);
}

TEST(Vignette, PngBytesReadBackAsTheSamePixels) {
    const QImage v = makeVignette(where(600, 400), QRect(300, 200, 64, 20), 9.0);
    const QByteArray png = pngBytes(v);
    ASSERT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n"));
    const QImage back = QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB888);
    EXPECT_EQ(back, v);
    EXPECT_TRUE(pngBytes(QImage()).isEmpty());
}

}  // namespace
