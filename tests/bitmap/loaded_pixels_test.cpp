#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cstring>
#include <vector>

#include "bitmap/lazy_picture_copy.h"
#include "bitmap/line_raster.h"
#include "bitmap/loaded_pixels.h"
#include "tests/support/noise_picture.h"
#include "tests/support/printers.h"

namespace {

struct Pixel {
    int x, y;
    QRgb colour;
    bool operator==(const Pixel&) const = default;
};

std::vector<Pixel> keptIn(const LoadedPixels& loaded, const QRect& rect) {
    std::vector<Pixel> kept;
    loaded.forEachIn(rect, [&](int x, int y, QRgb colour) { kept.push_back({x, y, colour}); });
    return kept;
}

// `picture` with the pixels of `changes` set as the displayed picture would draw them.
QImage changed(const QImage& picture, const std::vector<QPoint>& changes, QRgb colour) {
    QImage next = picture.copy();
    for (const QPoint& p : changes)
        next.setPixel(p, colour);
    return next;
}

TEST(LoadedPixels, KeepsTheColourAsLoadedOfEachPixelAMarkChanged) {
    for (QImage::Format format : {QImage::Format_RGB888, QImage::Format_RGB32}) {
        const QImage picture = noisePicture(70, 30, format);
        LoadedPixels loaded;
        // (5, 5) is drawn in its own colour: no change, nothing kept.
        const QImage once = changed(picture, {{3, 4}, {60, 4}, {2, 20}}, qRgb(0, 0, 0));
        QImage twice = changed(once, {{3, 4}, {7, 4}}, qRgb(255, 0, 0));
        twice.setPixel(5, 5, picture.pixel(5, 5));
        loaded.keepBeforeReplacing(picture, once);
        loaded.keepBeforeReplacing(once, twice);
        // (3, 4) was drawn on twice: its colour is the picture's, not the first mark's.
        const std::vector<Pixel> expected{{3, 4, picture.pixel(3, 4)},
                                          {7, 4, picture.pixel(7, 4)},
                                          {60, 4, picture.pixel(60, 4)},
                                          {2, 20, picture.pixel(2, 20)}};
        std::vector<Pixel> kept = keptIn(loaded, picture.rect());
        for (Pixel& p : kept)
            p.colour |= 0xff000000u;
        EXPECT_EQ(kept, expected) << "format " << format;
        EXPECT_EQ(loaded.count(), 4u);
        EXPECT_EQ(loaded.at(7, 4).value_or(0) | 0xff000000u, picture.pixel(7, 4));
        EXPECT_FALSE(loaded.at(5, 5));
        EXPECT_FALSE(loaded.at(8, 4));
        // Within a rectangle, only what lies in it, row after row.
        EXPECT_EQ(keptIn(loaded, QRect(2, 4, 6, 17)).size(), 3u);
        EXPECT_TRUE(keptIn(loaded, QRect(8, 5, 50, 10)).empty());
        loaded.clear();
        EXPECT_TRUE(loaded.empty());
    }
}

TEST(LoadedPixels, FullSizeDrawingKeepsWhatItReplacesInTheFullSizePicture) {
    // A copy on display drawn on, then written back into the picture it copies, as "Full Size"
    // does: the picture then holds the marks, and the kept colours are the picture's before.
    QImage picture = noisePicture(3000, 40, QImage::Format_RGB888);
    const QImage before = picture.copy();
    LazyPictureCopy shown(picture);
    const QPoint from(10, 3), to(2900, 35);
    traceLine(shown.size(), from, to, [&](int x, int y) { shown.takePixel(x, y); });
    rasterLine(shown.drawable(), from, to, qRgb(0, 0, 0));
    std::vector<QPoint> line;
    traceLine(picture.size(), from, to, [&](int x, int y) { line.emplace_back(x, y); });

    LoadedPixels loaded;
    ASSERT_TRUE(shown.writeTakenInto(picture, &loaded));
    EXPECT_EQ(picture.pixel(line[100]), qRgb(0, 0, 0));
    std::size_t differing = 0;
    for (const QPoint& p : line) {
        if (before.pixel(p) == qRgb(0, 0, 0))
            continue;  // drawn in its own colour
        ++differing;
        ASSERT_TRUE(loaded.at(p.x(), p.y())) << p.x() << ", " << p.y();
        EXPECT_EQ(*loaded.at(p.x(), p.y()) | 0xff000000u, before.pixel(p));
    }
    EXPECT_EQ(loaded.count(), differing);
    EXPECT_GT(differing, 2800u);
}

TEST(LoadedPixels, KeepsNoMoreThanItsBudget) {
    // 1200 x 1200 pixels all changed would take 16.5 MiB: what lies beyond 16 MiB is not kept.
    const QImage picture(1200, 1200, QImage::Format_RGB32);
    QImage white = picture.copy();
    white.fill(Qt::white);
    QImage black = picture.copy();
    black.fill(Qt::black);
    LoadedPixels loaded;
    loaded.keepBeforeReplacing(white, black);
    EXPECT_TRUE(loaded.full());
    EXPECT_LE(loaded.count() * 12, LoadedPixels::kMaxBytes);
    EXPECT_GT(loaded.count() * 12, LoadedPixels::kMaxBytes - 12);
    EXPECT_TRUE(loaded.at(0, 0));
    EXPECT_FALSE(loaded.at(1199, 1199));
}

}  // namespace
