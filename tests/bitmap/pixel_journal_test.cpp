#include <gtest/gtest.h>

#include <QPainter>
#include <string>

#include "bitmap/line_raster.h"
#include "bitmap/pixel_journal.h"
#include "tests/support/noise_picture.h"
#include "tests/support/printers.h"

namespace {

class Journal : public ::testing::TestWithParam<QImage::Format> {};

// Lines that cross, overlap and run off every edge, and a patch over them: taken off last first,
// the picture is back to the byte; put back first first, it is as drawn.
TEST_P(Journal, TakesOffAndPutsBackToTheByte) {
    QImage picture = noisePicture(120, 80, GetParam());
    const QImage before = picture.copy();
    PixelJournal journal;
    const struct {
        QPoint from, to;
        QRgb colour;
    } lines[] = {{{-30, 5}, {150, 70}, 0x000080},
                 {{100, -10}, {10, 90}, 0xff0000},
                 {{-30, 5}, {150, 70}, 0x00ff00},  // the first again, over itself
                 {{60, 40}, {60, 40}, 0x123456},   // a point: nothing
                 {{0, 79}, {119, 79}, 0xffff00}};  // the bottom row
    for (const auto& l : lines) {
        journal.keepLine(picture, l.from, l.to, l.colour);
        rasterLine(picture, l.from, l.to, l.colour);
    }
    const QRect area(50, 30, 30, 20);
    const QImage underPatch = picture.copy(area);
    {
        QPainter painter(&picture);
        painter.fillRect(QRect(55, 35, 20, 10), Qt::white);
        painter.fillRect(QRect(60, 38, 3, 3), Qt::black);
    }
    journal.keepPatch(picture, area, underPatch);
    const QImage drawn = picture.copy();

    const QRect off = journal.takeOff(picture);
    EXPECT_EQ(picture, before);
    EXPECT_TRUE(off.contains(QRect(0, 0, 120, 80))) << "the lines touch every edge";
    journal.putBack(picture);
    EXPECT_EQ(picture, drawn);
    // The lines span the whole picture: what the journal holds is far less than a copy of it
    // (or of the rectangle around the marks) would be.
    EXPECT_LT(journal.bytes(), std::size_t(before.sizeInBytes() / 2));
}

INSTANTIATE_TEST_SUITE_P(Formats, Journal,
                         ::testing::Values(QImage::Format_RGB32, QImage::Format_RGB888),
                         [](const auto& info) {
                             return std::string(info.param == QImage::Format_RGB32 ? "Rgb32"
                                                                                   : "Rgb888");
                         });

TEST(JournalOfNothing, ChangesNothing) {
    QImage picture = noisePicture(10, 10);
    const QImage before = picture.copy();
    PixelJournal journal;
    journal.keepLine(picture, {20, 20}, {40, 40}, 0);  // off the picture
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(journal.takeOff(picture).isEmpty());
    EXPECT_EQ(picture, before);
}

}  // namespace
