#include <gtest/gtest.h>

#include <QImage>
#include <utility>
#include <vector>

#include "bitmap/reduction.h"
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
        // The bundled example picture: 1600 / 650 stored as a double is above the quotient.
        SizeCase{"Example2400x1600", {2400, 1600}, {974, 649}},
        SizeCase{"FitsAlready", {800, 600}, {800, 600}},
        SizeCase{"WideButLow", {1000, 10}, {1000, 10}}, SizeCase{"Empty", {0, 0}, {0, 0}}),
    [](const auto& info) { return info.param.name; });

// Each pixel tells where it came from: x in red and the low half of blue, y in green and the high
// half of blue (up to 4095 each).
QRgb origin(int x, int y) {
    return qRgb(x & 0xff, y & 0xff, (x >> 8 & 0xf) | (y >> 8 & 0xf) << 4);
}
int originX(QRgb p) {
    return qRed(p) | (qBlue(p) & 0xf) << 8;
}
int originY(QRgb p) {
    return qGreen(p) | (qBlue(p) >> 4) << 8;
}

QImage originImage(QSize size, QImage::Format format) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            row[x] = origin(x, y);
        }
    }
    return image.convertToFormat(format);
}

// Source columns (or rows) that output columns (or rows) take, as (output, source) pairs:
// every one for the small pictures, a few across the large ones. Output x takes source column
// x * sourceWidth / width, rounded down.
using Taken = std::vector<std::pair<int, int>>;

Taken oneToOne(int count) {
    Taken all;
    for (int i = 0; i < count; ++i)
        all.emplace_back(i, i);
    return all;
}

struct StretchCase {
    const char* name;
    QSize source;
    QImage::Format format;
    QSize target;
    Taken columns;
    Taken rows;
};

class StretchNearest : public ::testing::TestWithParam<StretchCase> {};

TEST_P(StretchNearest, TakesTheseRowsAndColumnsOfTheSourceWhole) {
    const StretchCase& c = GetParam();
    const QImage out = stretchNearest(originImage(c.source, c.format), c.target);
    ASSERT_EQ(out.size(), c.target);
    ASSERT_EQ(out.format(), QImage::Format_RGB32);
    for (const auto& [x, sourceX] : c.columns) {
        for (const auto& [y, sourceY] : c.rows) {
            ASSERT_EQ(out.pixel(x, y), origin(sourceX, sourceY)) << x << "," << y;
        }
    }
    // Every pixel is one source pixel, that of its column's and its row's: nothing blended, fully
    // opaque.
    for (int y = 0; y < c.target.height(); ++y) {
        const int sourceY = originY(out.pixel(0, y));
        for (int x = 0; x < c.target.width(); ++x)
            ASSERT_EQ(out.pixel(x, y), origin(originX(out.pixel(x, 0)), sourceY)) << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, StretchNearest,
    ::testing::Values(
        StretchCase{"Scan3000x2000FromRgb888",
                    {3000, 2000},
                    QImage::Format_RGB888,
                    {974, 649},
                    {{0, 0}, {1, 3}, {324, 997}, {487, 1500}, {973, 2996}},
                    {{0, 0}, {1, 3}, {216, 665}, {324, 998}, {648, 1996}}},
        StretchCase{"Wide1300x650FromRgb32",
                    {1300, 650},
                    QImage::Format_RGB32,
                    {999, 499},
                    {{0, 0}, {1, 1}, {333, 433}, {499, 649}, {998, 1298}},
                    {{0, 0}, {1, 1}, {166, 216}, {249, 324}, {498, 648}}},
        // Of 7 columns 0, 2 and 4 are kept, of 5 rows 0 and 2.
        StretchCase{"SmallFromRgb888",
                    {7, 5},
                    QImage::Format_RGB888,
                    {3, 2},
                    {{0, 0}, {1, 2}, {2, 4}},
                    {{0, 0}, {1, 2}}},
        StretchCase{"SmallFromRgb32",
                    {7, 5},
                    QImage::Format_RGB32,
                    {3, 2},
                    {{0, 0}, {1, 2}, {2, 4}},
                    {{0, 0}, {1, 2}}},
        StretchCase{"EnlargingRepeats",
                    {3, 2},
                    QImage::Format_RGB888,
                    {7, 5},
                    {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 2}, {6, 2}},
                    {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}}},
        StretchCase{"OneAxisOnly",
                    {10, 10},
                    QImage::Format_RGB32,
                    {10, 4},
                    oneToOne(10),
                    {{0, 0}, {1, 2}, {2, 5}, {3, 7}}},
        StretchCase{"FromArgb32",
                    {9, 9},
                    QImage::Format_ARGB32,
                    {4, 4},
                    {{0, 0}, {1, 2}, {2, 4}, {3, 6}},
                    {{0, 0}, {1, 2}, {2, 4}, {3, 6}}},
        StretchCase{
            "Narrow", {40, 8}, QImage::Format_RGB888, {1, 3}, {{0, 0}}, {{0, 0}, {1, 2}, {2, 5}}},
        StretchCase{"SameSizeFromRgb888",
                    {800, 600},
                    QImage::Format_RGB888,
                    {800, 600},
                    {{0, 0}, {1, 1}, {400, 400}, {799, 799}},
                    {{0, 0}, {1, 1}, {300, 300}, {599, 599}}},
        StretchCase{"SameSizeFromRgb32",
                    {20, 10},
                    QImage::Format_RGB32,
                    {20, 10},
                    oneToOne(20),
                    oneToOne(10)}),
    [](const auto& info) { return info.param.name; });

TEST(StretchNearestCopy, GreyImagesStayGrey) {
    QImage grey(4, 2, QImage::Format_Grayscale8);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
            grey.scanLine(y)[x] = static_cast<uchar>(40 * x + 100 * y);
        }
    }
    const QImage out = stretchNearest(grey, {2, 1});
    ASSERT_EQ(out.format(), QImage::Format_RGB32);
    EXPECT_EQ(out.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(out.pixel(1, 0), qRgb(80, 80, 80));
}

TEST(StretchNearestCopy, NothingToStretchGivesANullImage) {
    EXPECT_TRUE(stretchNearest(QImage(), {10, 10}).isNull());
    EXPECT_TRUE(stretchNearest(originImage({10, 10}, QImage::Format_RGB32), {0, 0}).isNull());
    EXPECT_TRUE(stretchNearest(originImage({10, 10}, QImage::Format_RGB32), {5, 0}).isNull());
}

// The pixel of the full-size picture a reduced pixel shows is the one the stretch took it from.
TEST(ViewPixels, AReducedPixelMapsToTheFullSizePixelItWasTakenFrom) {
    for (const auto& [full, format] : {std::pair{QSize(3000, 2000), QImage::Format_RGB888},
                                       std::pair{QSize(1300, 650), QImage::Format_RGB32},
                                       std::pair{QSize(2000, 1300), QImage::Format_RGB32}}) {
        const QSize reduced = reducedSize(full.width(), full.height());
        const QImage out = stretchNearest(originImage(full, format), reduced);
        for (int y = 0; y < reduced.height(); y += 7) {
            for (int x = 0; x < reduced.width(); x += 5) {
                const QRgb p = out.pixel(x, y);
                ASSERT_EQ(fullSizePixel(QPoint(x, y), full, reduced),
                          QPoint(originX(p), originY(p)))
                    << full.width() << ": " << x << "," << y;
                // And back to itself.
                ASSERT_EQ(reducedPixel(QPoint(originX(p), originY(p)), full, reduced),
                          QPoint(x, y));
            }
        }
    }
}

struct ViewCase {
    const char* name;
    QSize full;
    QPoint fullPixel;
    QPoint reducedPixel;
};

class ReducedPixel : public ::testing::TestWithParam<ViewCase> {};

TEST_P(ReducedPixel, IsTheOneTakenFromThePixelOrFromTheLastBeforeIt) {
    const ViewCase& c = GetParam();
    const QSize reduced = reducedSize(c.full.width(), c.full.height());
    EXPECT_EQ(reducedPixel(c.fullPixel, c.full, reduced), c.reducedPixel);
}

INSTANTIATE_TEST_SUITE_P(
    Pixels, ReducedPixel,
    ::testing::Values(
        // Reduced by 2: pixels 800 and 801 both lie under reduced pixel 400.
        ViewCase{"HalvedEven", {2000, 1300}, {800, 600}, {400, 300}},
        ViewCase{"HalvedOdd", {2000, 1300}, {801, 601}, {400, 300}},
        ViewCase{"HalvedLast", {2000, 1300}, {1999, 1299}, {999, 649}},
        // 3000 x 2000 at 974 x 649: column 300 takes 924 and 301 takes 927; 925 and 926 are left
        // out and belong to 300. Row 200 takes 616, row 201 takes 619.
        ViewCase{"TakenColumn", {3000, 2000}, {924, 616}, {300, 200}},
        ViewCase{"LeftOutColumns", {3000, 2000}, {926, 618}, {300, 200}},
        ViewCase{"NextColumn", {3000, 2000}, {927, 619}, {301, 201}},
        ViewCase{"NotReduced", {800, 600}, {5, 7}, {5, 7}},
        // The image area beyond the picture maps on at the same scale.
        ViewCase{"BeyondThePicture", {2000, 1300}, {2400, 1400}, {1200, 700}}),
    [](const auto& info) { return info.param.name; });

TEST(ViewPixels, BeyondTheReducedPictureTheScaleGoesOn) {
    EXPECT_EQ(fullSizePixel(QPoint(1200, 700), QSize(2000, 1300), QSize(1000, 650)),
              QPoint(2400, 1400));
    EXPECT_EQ(fullSizePixel(QPoint(5, 7), QSize(800, 600), QSize(800, 600)), QPoint(5, 7));
}

}  // namespace
