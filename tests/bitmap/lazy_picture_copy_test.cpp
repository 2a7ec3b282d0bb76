#include <gtest/gtest.h>

#include <QPainter>
#include <string>
#include <tuple>
#include <vector>

#include "bitmap/lazy_picture_copy.h"
#include "bitmap/line_raster.h"
#include "tests/support/noise_picture.h"
#include "tests/support/printers.h"

namespace {

// "" when equal, else where and how they first differ.
std::string difference(const QImage& actual, const QImage& expected) {
    if (actual.size() != expected.size() || actual.format() != expected.format())
        return "size or format differs";
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            if (actual.pixel(x, y) != expected.pixel(x, y)) {
                return "(" + std::to_string(x) + ", " + std::to_string(y) +
                       "): " + std::to_string(actual.pixel(x, y)) + " instead of " +
                       std::to_string(expected.pixel(x, y));
            }
        }
    }
    return "";
}

// A line and a filled rectangle, drawn the way the surface draws: each only where taken.
void mark(LazyPictureCopy& copy) {
    const QPoint from(3, 2), to(copy.size().width() - 2, copy.size().height() - 3);
    traceLine(copy.size(), from, to, [&](int x, int y) { copy.takePixel(x, y); });
    rasterLine(copy.drawable(), from, to, qRgb(0, 0, 128));
    const QRect box(copy.size().width() / 2, 7, 40, 9);
    QPainter painter(&copy.take(box));
    painter.fillRect(box, Qt::white);
}

// The same marks on an ordinary image.
void mark(QImage& image) {
    rasterLine(image, QPoint(3, 2), QPoint(image.width() - 2, image.height() - 3), qRgb(0, 0, 128));
    QPainter painter(&image);
    painter.fillRect(QRect(image.width() / 2, 7, 40, 9), Qt::white);
}

struct Layout {
    const char* name;
    int width;  // rows of several chunks, the last one partly used
    QImage::Format format;
};

class LazyCopy : public ::testing::TestWithParam<Layout> {
protected:
    QImage original() const { return noisePicture(GetParam().width, 37, GetParam().format); }
};

TEST_P(LazyCopy, ReadsAsTheOriginalWhereverItWasTaken) {
    const QImage source = original();
    LazyPictureCopy copy(source);
    ASSERT_TRUE(copy.isLazy());
    // Scattered areas across chunk boundaries, then everything else.
    copy.take(QRect(1300, 3, 200, 5));
    copy.take(QRect(0, 10, 1, 1));
    copy.takePixel(source.width() - 1, 36);
    copy.take(QRect(-50, 20, 100000, 2));
    EXPECT_EQ(difference(copy.complete(), source), "");
    EXPECT_FALSE(copy.isLazy());
}

TEST_P(LazyCopy, MarksStayOffTheOriginalAndItsOtherCopies) {
    QImage source = original();
    const QImage before = source.copy();
    const QImage otherCopy = source;
    LazyPictureCopy copy(source);
    mark(copy);
    EXPECT_EQ(difference(source, before), "");
    EXPECT_EQ(difference(otherCopy, before), "");
    QImage expected = before.copy();
    mark(expected);
    EXPECT_EQ(difference(copy.complete(), expected), "");
    EXPECT_EQ(difference(source, before), "");
}

TEST_P(LazyCopy, PaintingShowsEveryPixelOnceFromWhereItLives) {
    const QImage source = original();
    LazyPictureCopy copy(source);
    mark(copy);
    QImage expected = source.copy();
    mark(expected);

    const QRect area(5, 1, source.width() - 9, 33);
    QImage shown(source.size(), source.format());
    shown.fill(Qt::black);
    std::vector<int> times(static_cast<std::size_t>(source.width() * source.height()), 0);
    copy.paint(area, [&](const QImage& from, const QRect& band) {
        QPainter painter(&shown);
        painter.drawImage(band.topLeft(), from, band);
        for (int y = band.top(); y <= band.bottom(); ++y) {
            for (int x = band.left(); x <= band.right(); ++x)
                ++times[static_cast<std::size_t>(y * source.width() + x)];
        }
    });
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width(); ++x) {
            ASSERT_EQ(times[static_cast<std::size_t>(y * source.width() + x)],
                      area.contains(x, y) ? 1 : 0)
                << x << "," << y;
        }
    }
    EXPECT_EQ(difference(shown.copy(area), expected.copy(area)), "");
}

TEST_P(LazyCopy, WritesWhatItTookIntoItsOriginalInPlace) {
    QImage bitmap = original();
    QImage expected = bitmap.copy();
    mark(expected);
    LazyPictureCopy copy(bitmap);
    mark(copy);
    const uchar* const pixels = bitmap.constBits();
    ASSERT_TRUE(copy.writeTakenInto(bitmap));
    EXPECT_EQ(difference(bitmap, expected), "");
    EXPECT_EQ(bitmap.constBits(), pixels);  // no copy of the whole picture was made
    // Still a copy of it: what is drawn now stays off it again.
    const QImage before = bitmap.copy();
    copy.take(QRect(0, 0, 5, 5));
    copy.drawable().setPixel(1, 1, qRgb(77, 77, 77));
    EXPECT_EQ(difference(bitmap, before), "");
    EXPECT_EQ(copy.complete().pixel(1, 1), qRgb(77, 77, 77));
}

TEST_P(LazyCopy, WritingIntoItsOriginalSparesWhoElseSharesIt) {
    QImage bitmap = original();
    const QImage before = bitmap.copy();
    const QImage held = bitmap;
    LazyPictureCopy copy(bitmap);
    mark(copy);
    ASSERT_TRUE(copy.writeTakenInto(bitmap));
    QImage expected = before.copy();
    mark(expected);
    EXPECT_EQ(difference(bitmap, expected), "");
    EXPECT_EQ(difference(held, before), "");
}

TEST_P(LazyCopy, WritesIntoNoOtherPicture) {
    const QImage source = original();
    QImage lookalike = source.copy();  // the same pixels, other data
    LazyPictureCopy copy(source);
    mark(copy);
    EXPECT_FALSE(copy.writeTakenInto(lookalike));
    EXPECT_EQ(difference(lookalike, source), "");
    EXPECT_TRUE(copy.isLazy());
}

// Every row read as zoomed views read them: every pixel, every 2nd, 3rd and 4th from several
// columns on (the chunks of the lazy copy start within pixel 1365 in 24 bits), each to the
// picture's last column or as near as the step comes.
std::string sampledDifference(const LazyPictureCopy& copy, const QImage& expected) {
    std::vector<QRgb> row(static_cast<std::size_t>(expected.width()));
    for (const int step : {1, 2, 3, 4}) {
        for (const int from : {0, 1, 1364, 1365, 1366}) {
            if (from >= expected.width())
                continue;
            const int count = (expected.width() - 1 - from) / step + 1;
            for (int y = 0; y < expected.height(); ++y) {
                copy.sampleRow(y, from, step, count, row.data());
                for (int i = 0; i < count; ++i) {
                    const int x = from + i * step;
                    if (row[static_cast<std::size_t>(i)] != (expected.pixel(x, y) | 0xff000000u))
                        return "(" + std::to_string(x) + ", " + std::to_string(y) + ") by " +
                               std::to_string(step);
                }
            }
        }
    }
    return "";
}

TEST_P(LazyCopy, SamplesWhatItShowsAndTakesNothing) {
    const QImage source = original();
    LazyPictureCopy copy(source);
    mark(copy);
    QImage expected = source.copy();
    mark(expected);
    EXPECT_EQ(sampledDifference(copy, expected), "");
    // Row 36 holds no mark: sampling it took nothing, so it still paints from the original.
    const QImage* paintedFrom = nullptr;
    copy.paint(QRect(0, 36, source.width(), 1),
               [&](const QImage& from, const QRect&) { paintedFrom = &from; });
    ASSERT_NE(paintedFrom, nullptr);
    EXPECT_EQ(paintedFrom->cacheKey(), source.cacheKey());
    // Complete, it samples the same.
    copy.complete();
    EXPECT_EQ(sampledDifference(copy, expected), "");
}

// Zoomed out by 16 or more, the picture as it was copied, every step-th pixel of every step-th row,
// its last ones included; marks are not among them.
TEST_P(LazyCopy, SamplesThePictureCopiedFarZoomedOut) {
    const QImage source = original();
    LazyPictureCopy copy(source);
    mark(copy);
    for (const int step : {16, 32, 64}) {
        const int count = (source.width() + step - 1) / step;
        std::vector<QRgb> row(static_cast<std::size_t>(count));
        for (int y = 0; y < source.height(); y += step) {
            copy.sampleCopiedRow(y, 0, step, count, row.data());
            for (int i = 0; i < count; ++i) {
                ASSERT_EQ(row[static_cast<std::size_t>(i)], source.pixel(i * step, y) | 0xff000000u)
                    << step << ": " << i * step << "," << y;
            }
        }
        // From a column on.
        copy.sampleCopiedRow(32, 64, step, 3, row.data());
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(row[static_cast<std::size_t>(i)],
                      source.pixel(64 + i * step, 32) | 0xff000000u);
    }
}

// Samples are made a tile of 128 x 16 at a time: asked for in any order, from several rows of
// tiles and across their edges, they are the picture's.
TEST(LazyCopySamples, AreThePicturesAcrossTheTiles) {
    const QImage source = noisePicture(4200, 800, QImage::Format_RGB888);  // 263 x 50 samples
    ASSERT_EQ(LazyPictureCopy::kSampleStep, 16);
    LazyPictureCopy copy(source);
    std::vector<QRgb> row(263);
    for (const int y : {784, 256, 240, 0, 512}) {
        copy.sampleCopiedRow(y, 2032, 16, 3, row.data());  // samples 127 to 129
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(row[std::size_t(i)], source.pixel(2032 + 16 * i, y) | 0xff000000u) << y;
        copy.sampleCopiedRow(y, 0, 16, 263, row.data());
        for (int i = 0; i < 263; ++i)
            ASSERT_EQ(row[std::size_t(i)], source.pixel(16 * i, y) | 0xff000000u) << y << ": " << i;
    }
}

// Made ahead a few tiles at a time, until all are made: 263 x 50 samples are 3 x 4 tiles.
TEST(LazyCopySamples, AreMadeAheadAFewTilesAtATime) {
    const QImage source = noisePicture(4200, 800, QImage::Format_RGB32);
    LazyPictureCopy copy(source);
    int calls = 1;
    while (copy.makeSamples(5))
        ++calls;
    EXPECT_EQ(calls, 3);  // 5, 5 and the last 2
    EXPECT_FALSE(copy.makeSamples(5));
    std::vector<QRgb> row(263);
    copy.sampleCopiedRow(784, 0, 16, 263, row.data());
    for (int i = 0; i < 263; ++i)
        ASSERT_EQ(row[std::size_t(i)], source.pixel(16 * i, 784)) << i;
}

// The pixels where `a` and `b` differ, with b's colour, row after row.
std::vector<std::tuple<int, int, QRgb>> differences(const QImage& a, const QImage& b,
                                                    const QRect& area) {
    std::vector<std::tuple<int, int, QRgb>> found;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y))
                found.emplace_back(x, y, b.pixel(x, y) | 0xff000000u);
        }
    }
    return found;
}

std::vector<std::tuple<int, int, QRgb>> changedPixels(const LazyPictureCopy& copy,
                                                      const QRect& area) {
    std::vector<std::tuple<int, int, QRgb>> found;
    copy.firstChangedInBlocks(area, 1, [&](int i, int j, QRgb c) {
        found.emplace_back(area.left() + i, area.top() + j, c);
    });
    return found;
}

TEST_P(LazyCopy, TellsThePixelsDrawnOnFromThePicturesOwnLazyOrComplete) {
    const QImage source = original();
    QImage expected = source.copy();
    mark(expected);
    const QRect whole = source.rect();
    const QRect part(source.width() / 2 - 30, 5, 70, 20);  // across the box and the line
    for (const bool complete : {false, true}) {
        SCOPED_TRACE(complete ? "complete" : "lazy");
        LazyPictureCopy copy(source);
        EXPECT_TRUE(changedPixels(copy, whole).empty());
        // Painting takes pixels but draws nothing.
        copy.paint(whole, [](const QImage&, const QRect&) {});
        mark(copy);
        if (complete)
            copy.complete();
        const auto all = differences(source, expected, whole);
        ASSERT_FALSE(all.empty());
        EXPECT_EQ(changedPixels(copy, whole), all);
        EXPECT_EQ(changedPixels(copy, part), differences(source, expected, part));
    }
}

TEST_P(LazyCopy, DrawnOnAfterItWasCompletedStillTellsTheMarks) {
    const QImage source = original();
    LazyPictureCopy copy(source);
    copy.complete();  // nothing taken: the original's own data, shared
    QImage expected = source.copy();
    mark(expected);
    mark(copy);
    EXPECT_EQ(changedPixels(copy, source.rect()), differences(source, expected, source.rect()));
}

INSTANTIATE_TEST_SUITE_P(Formats, LazyCopy,
                         ::testing::Values(Layout{"Rgb888", 3001, QImage::Format_RGB888},
                                           Layout{"Rgb32", 2050, QImage::Format_RGB32},
                                           Layout{"Grey", 4500, QImage::Format_Grayscale8}),
                         [](const auto& info) { return std::string(info.param.name); });

// In 24 bits, pixel 1365 takes bytes 4095 to 4097 of its row: the first of them lies in one chunk,
// the others in the next. A mark there must keep all three bytes when the next chunk is taken
// later, and a pixel read there must be the original's whole.
TEST(LazyCopyAcrossChunks, APixelOnTwoChunksIsTakenWhole) {
    const QImage source = noisePicture(3001, 4, QImage::Format_RGB888);
    ASSERT_EQ(1365 * 3 / LazyPictureCopy::kChunkBytes, 0);
    ASSERT_EQ((1365 * 3 + 2) / LazyPictureCopy::kChunkBytes, 1);
    for (const bool byArea : {false, true}) {
        SCOPED_TRACE(byArea ? "take" : "takePixel");
        LazyPictureCopy copy(source);
        if (byArea)
            copy.take(QRect(1360, 2, 6, 1));  // its right end is the pixel
        else
            copy.takePixel(1365, 2);
        EXPECT_EQ(copy.drawable().pixel(1365, 2), source.pixel(1365, 2));
        copy.drawable().setPixel(1365, 2, qRgb(1, 2, 3));
        copy.takePixel(2000, 2);  // the next chunk, for another mark
        EXPECT_EQ(copy.complete().pixel(1365, 2), qRgb(1, 2, 3));
    }
}

// A mark that changes only the bytes of such a pixel in the next chunk is found all the same;
// and so for pixel 21, whose bytes 63 to 65 lie across two of the 64-byte runs marked drawn on.
// A pixel next to a mark that reaches into pixels not taken is no mark.
TEST(LazyCopyAcrossChunks, APixelOnTwoChunksChangedInTheSecondIsAMark) {
    QImage source(3001, 2, QImage::Format_RGB888);
    source.fill(qRgb(10, 20, 30));
    // And 2729 ends chunk 1 exactly: 2730 after it reaches into chunk 2, which nothing took.
    for (const int x : {21, 1365, 2729}) {
        LazyPictureCopy copy(source);
        copy.takePixel(x, 1);
        copy.drawable().setPixel(x, 1, qRgb(10, 99, 98));
        std::vector<std::tuple<int, int, QRgb>> found;
        copy.firstChangedInBlocks(source.rect(), 1,
                                  [&](int px, int py, QRgb c) { found.emplace_back(px, py, c); });
        EXPECT_EQ(found, (std::vector<std::tuple<int, int, QRgb>>{{x, 1, qRgb(10, 99, 98)}})) << x;
    }
}

// Blocks of 8 x 8: each found once, with its first change row after row; a pixel drawn in its
// own colour is no change.
TEST(LazyCopyBlocks, GiveTheFirstChangeOfEachBlockRowAfterRow) {
    QImage source(100, 40, QImage::Format_RGB888);
    source.fill(Qt::white);
    const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255);
    for (const bool complete : {false, true}) {
        SCOPED_TRACE(complete ? "complete" : "lazy");
        LazyPictureCopy copy(source);
        const auto draw = [&](int x, int y, QRgb c) {
            copy.takePixel(x, y);
            copy.drawable().setPixel(x, y, c);
        };
        draw(2, 5, green);  // block (0, 0), but below (5, 3)
        draw(5, 3, red);
        draw(7, 7, blue);
        draw(1, 1, qRgb(255, 255, 255));  // the colour it had
        draw(9, 0, blue);                 // block (1, 0)
        draw(20, 17, green);              // block (2, 2)
        if (complete)
            copy.complete();
        std::vector<std::tuple<int, int, QRgb>> found;
        const auto collect = [&](int i, int j, QRgb c) { found.emplace_back(i, j, c); };
        copy.firstChangedInBlocks(source.rect(), 8, collect);
        EXPECT_EQ(found, (std::vector<std::tuple<int, int, QRgb>>{{1, 0, blue | 0xff000000u},
                                                                  {0, 0, red | 0xff000000u},
                                                                  {2, 2, green | 0xff000000u}}));
        // Blocks counted from the area's corner, and only what lies in the area.
        found.clear();
        copy.firstChangedInBlocks(QRect(8, 0, 16, 24), 8, collect);
        EXPECT_EQ(found, (std::vector<std::tuple<int, int, QRgb>>{{0, 0, blue | 0xff000000u},
                                                                  {1, 2, green | 0xff000000u}}));
    }
}

// The marks found are kept for the rows looked at: a mark taken back and put back through
// drawable() (as undo and redo write) is told with changed(), a new one drawn is seen at once,
// and finding them ahead of time finds the same.
TEST(LazyCopyBlocks, FollowMarksTakenBackPutBackAndDrawnAgain) {
    const QImage source = noisePicture(400, 60, QImage::Format_RGB888);
    LazyPictureCopy copy(source);
    const auto blocks = [&] {
        std::vector<std::tuple<int, int, QRgb>> found;
        copy.firstChangedInBlocks(source.rect(), 4,
                                  [&](int i, int j, QRgb c) { found.emplace_back(i, j, c); });
        return found;
    };
    const QPoint from(10, 10), to(300, 50);
    traceLine(copy.size(), from, to, [&](int x, int y) { copy.takePixel(x, y); });
    const QRect line = rasterLine(copy.drawable(), from, to, qRgb(0, 0, 0));
    const auto drawn = blocks();
    ASSERT_FALSE(drawn.empty());
    // Taken back: the picture's own colours written where the line was.
    for (int y = line.top(); y <= line.bottom(); ++y) {
        for (int x = line.left(); x <= line.right(); ++x)
            copy.drawable().setPixel(x, y, source.pixel(x, y));
    }
    copy.changed(line);
    EXPECT_TRUE(blocks().empty());
    // Put back, and found ahead.
    rasterLine(copy.drawable(), from, to, qRgb(0, 0, 0));
    copy.changed(line);
    while (copy.findChangesAhead(7)) {
    }
    EXPECT_EQ(blocks(), drawn);
    // A new mark on rows already looked at.
    copy.takePixel(200, 2);
    copy.drawable().setPixel(200, 2, qRgb(255, 0, 0));
    const auto more = blocks();
    ASSERT_EQ(more.size(), drawn.size() + 1);
    EXPECT_EQ(more.front(), std::make_tuple(50, 0, qRgb(255, 0, 0)));
}

TEST(LazyCopyWithoutTakes, IsTheOriginalWhenCompleted) {
    const QImage source = noisePicture(300, 200, QImage::Format_RGB888);
    LazyPictureCopy copy(source);
    EXPECT_EQ(copy.complete().constBits(), source.constBits());  // shared, not copied
}

TEST(LazyCopyOfBits, StartsCompleteAndKeepsTheOriginal) {
    QImage mono(64, 8, QImage::Format_Mono);
    mono.fill(0);
    LazyPictureCopy copy(mono);
    EXPECT_FALSE(copy.isLazy());
    copy.take(QRect(0, 0, 8, 8)).setPixel(3, 3, 1);
    EXPECT_EQ(mono.pixelIndex(3, 3), 0);
    EXPECT_EQ(copy.complete().pixelIndex(3, 3), 1);
}

TEST(LazyCopyOfNothing, IsNull) {
    LazyPictureCopy copy{QImage()};
    EXPECT_TRUE(copy.isNull());
    EXPECT_TRUE(copy.take(QRect(0, 0, 5, 5)).isNull());
    int calls = 0;
    copy.paint(QRect(0, 0, 5, 5), [&](const QImage&, const QRect&) { ++calls; });
    EXPECT_EQ(calls, 0);
}

}  // namespace
