/*
 * Checks the two halves of showing a large picture reduced: reducedSize works out the size that
 * fits the frame, and stretchNearest makes an image of a given size by picking source pixels. The
 * sizes are compared with a table, exact to the pixel. For the stretching, the source image
 * carries its own coordinates in its colours, so a pixel of the result tells which source pixel it
 * came from. Further tests cover copies of the same size, grey images and empty input.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <set>

#include "picture/reduction.h"
#include "tests/support/printers.h"

namespace {

struct SizeCase {
    const char* name;
    QSize picture;
    QSize reduced;
};

class ReducedSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ReducedSize, FitsTheFrameAsTheFactorRoundsIt) {
    const SizeCase& c = GetParam();
    EXPECT_EQ(reducedSize(c.picture.width(), c.picture.height()), c.reduced);
}

// The frame is 1000 x 650, and the larger of width / 1000 and height / 650 is the factor for both
// sides, with fractions cut off. For 4000 x 3000 it is 3000 / 650 = 4.615, and 4000 / 4.615 =
// 866.7 gives 866. For 1300 x 650 it is 1.3, where 1000 and 500 come out as 999 and 499. A picture
// that already fits keeps its size and is not enlarged.
INSTANTIATE_TEST_SUITE_P(
    Pictures, ReducedSize,
    ::testing::Values(
        // The side that sets the factor comes out one short where the double rounds it up.
        SizeCase{"Scan3000x2000", {3000, 2000}, {974, 649}},
        SizeCase{"Tall2000x4000", {2000, 4000}, {324, 649}},
        SizeCase{"WidthSetsFactor1300x650", {1300, 650}, {999, 499}},
        SizeCase{"Scan1500x1300", {1500, 1300}, {750, 650}},
        SizeCase{"Scan4000x3000", {4000, 3000}, {866, 650}},
        SizeCase{"Screen1024x768", {1024, 768}, {866, 649}},
        SizeCase{"Screen1920x1080", {1920, 1080}, {1000, 562}},
        SizeCase{"ExactlyTheFrame", {1000, 650}, {1000, 650}},
        SizeCase{"OneWiderThanTheFrame", {1001, 650}, {1000, 649}},
        SizeCase{"OneHigherThanTheFrame", {100, 651}, {99, 650}},
        SizeCase{"FitsAlready", {800, 600}, {800, 600}},
        SizeCase{"WideButLow", {1000, 10}, {1000, 10}}, SizeCase{"Empty", {0, 0}, {0, 0}}),
    [](const auto& info) { return info.param.name; });

// Each pixel tells where it came from: x in red and the low half of blue, y in green and the high
// half of blue (up to 4095 each).
QRgb origin(int x, int y) {
    // Twelve bits for each coordinate. For (3000, 1999), or 0xBB8 and 0x7CF, red is 0xB8, green
    // 0xCF and blue 0x7B: 7 from y above, B from x below.
    return qRgb(x & 0xff, y & 0xff, (x >> 8 & 0xf) | (y >> 8 & 0xf) << 4);
}
int originX(QRgb p) {
    // Undoes origin for x: red 0xB8 and the low half of blue, 0xB, give 0xBB8 = 3000 again.
    return qRed(p) | (qBlue(p) & 0xf) << 8;
}
int originY(QRgb p) {
    return qGreen(p) | (qBlue(p) >> 4) << 8;
}

QImage originImage(QSize size, QImage::Format format) {
    // Filled as RGB32, where a pixel is exactly one QRgb and a row can be written through the cast
    // pointer. The conversion comes last; the formats used here keep eight bits a channel, so the
    // coordinates survive it.
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            row[x] = origin(x, y);
        }
    }
    return image.convertToFormat(format);
}

struct StretchCase {
    const char* name;
    QSize source;
    QImage::Format format;
    QSize target;
};

class StretchNearest : public ::testing::TestWithParam<StretchCase> {};

TEST_P(StretchNearest, TakesWholeRowsAndColumnsOfTheSource) {
    const StretchCase& c = GetParam();
    const QImage out = stretchNearest(originImage(c.source, c.format), c.target);
    ASSERT_EQ(out.size(), c.target);
    // The result is RGB32 whatever the format of the source, and the cast to QRgb further down
    // relies on that.
    ASSERT_EQ(out.format(), QImage::Format_RGB32);

    // The source column of each x is read from the top row and the source row of each y from the
    // left column. The last loop then holds the whole image to these two lists.
    std::vector<int> columns(static_cast<std::size_t>(c.target.width()));
    std::vector<int> rows(static_cast<std::size_t>(c.target.height()));
    for (int x = 0; x < c.target.width(); ++x) {
        columns[static_cast<std::size_t>(x)] = originX(out.pixel(x, 0));
        // Whole-number division rounds down: 7 columns into 3 take 0, 2 and 4, and 3 columns into
        // 7 take 0, 0, 0, 1, 1, 2, 2.
        EXPECT_EQ(columns[static_cast<std::size_t>(x)],
                  qint64(x) * c.source.width() / c.target.width())
            << "column " << x;
    }
    for (int y = 0; y < c.target.height(); ++y) {
        rows[static_cast<std::size_t>(y)] = originY(out.pixel(0, y));
        EXPECT_EQ(rows[static_cast<std::size_t>(y)],
                  qint64(y) * c.source.height() / c.target.height())
            << "row " << y;
    }
    // Every pixel is exactly its row's and column's source pixel: nothing blended, fully opaque.
    for (int y = 0; y < c.target.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(out.constScanLine(y));
        for (int x = 0; x < c.target.width(); ++x) {
            // origin sets alpha to 255, so comparing the whole QRgb checks opacity too. ASSERT
            // ends the test at the first wrong pixel instead of reporting each one.
            ASSERT_EQ(line[x], origin(columns[static_cast<std::size_t>(x)],
                                      rows[static_cast<std::size_t>(y)]))
                << x << "," << y;
        }
    }
}

// The sizes cover reducing, enlarging, changing one axis alone and keeping the size. The last
// still needs a conversion when the source is RGB888.
INSTANTIATE_TEST_SUITE_P(
    Sizes, StretchNearest,
    ::testing::Values(
        StretchCase{"Scan3000x2000FromRgb888", {3000, 2000}, QImage::Format_RGB888, {974, 649}},
        StretchCase{"Wide1300x650FromRgb32", {1300, 650}, QImage::Format_RGB32, {999, 499}},
        StretchCase{"SmallFromRgb888", {7, 5}, QImage::Format_RGB888, {3, 2}},
        StretchCase{"SmallFromRgb32", {7, 5}, QImage::Format_RGB32, {3, 2}},
        StretchCase{"EnlargingRepeats", {3, 2}, QImage::Format_RGB888, {7, 5}},
        StretchCase{"OneAxisOnly", {10, 10}, QImage::Format_RGB32, {10, 4}},
        StretchCase{"FromArgb32", {9, 9}, QImage::Format_ARGB32, {4, 4}},
        StretchCase{"Narrow", {40, 8}, QImage::Format_RGB888, {1, 3}},
        StretchCase{"SameSizeFromRgb888", {800, 600}, QImage::Format_RGB888, {800, 600}},
        StretchCase{"SameSizeFromRgb32", {20, 10}, QImage::Format_RGB32, {20, 10}}),
    [](const auto& info) { return info.param.name; });

TEST(StretchNearestCopy, SameSizeIsAnIndependentCopy) {
    QImage source = originImage({20, 10}, QImage::Format_RGB32);
    QImage copy = stretchNearest(source, source.size());
    ASSERT_EQ(copy, source);
    // Writing to the copy must not reach the source, whose pixel still has to hold its own
    // coordinates.
    copy.setPixel(3, 3, qRgb(1, 2, 3));
    EXPECT_EQ(source.pixel(3, 3), origin(3, 3));
}

TEST(StretchNearestCopy, GreyImagesStayGrey) {
    QImage grey(4, 2, QImage::Format_Grayscale8);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
            // The values run from 0 to 220, so they fit a byte, and all eight differ, so a wrong
            // row or column would show.
            grey.scanLine(y)[x] = static_cast<uchar>(40 * x + 100 * y);
        }
    }
    const QImage out = stretchNearest(grey, {2, 1});
    ASSERT_EQ(out.format(), QImage::Format_RGB32);
    EXPECT_EQ(out.pixel(0, 0), qRgb(0, 0, 0));
    // Column 1 of 2 comes from source column 1 * 4 / 2 = 2, where the grey is 40 * 2 = 80, now in
    // all three channels.
    EXPECT_EQ(out.pixel(1, 0), qRgb(80, 80, 80));
}

// A null source, an empty target and a target with just one side of 0 all give a null image, so
// callers can test for isNull.
TEST(StretchNearestCopy, NothingToStretchGivesANullImage) {
    EXPECT_TRUE(stretchNearest(QImage(), {10, 10}).isNull());
    EXPECT_TRUE(stretchNearest(originImage({10, 10}, QImage::Format_RGB32), {0, 0}).isNull());
    EXPECT_TRUE(stretchNearest(originImage({10, 10}, QImage::Format_RGB32), {5, 0}).isNull());
}

}  // namespace
