/*
 * Exercises rasterLine by drawing on white images and reading the result back. The parameterised
 * test crosses ten directions with two pixel formats and checks the ends, the pixel count, the
 * returned rectangle and the distance from the ideal line. The clipping tests then use ends far
 * outside the image, lines that miss it and a null image. colouredPixels finds what was drawn by
 * looking for anything not white, so the tests must draw in another colour.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

#include "bitmap/line_raster.h"
#include "tests/support/printers.h"

namespace {

QImage white(int w, int h, QImage::Format format) {
    QImage image(w, h, format);
    image.fill(Qt::white);
    return image;
}

std::vector<QPoint> colouredPixels(const QImage& image) {
    std::vector<QPoint> out;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) != QColor(Qt::white))
                out.emplace_back(x, y);
        }
    }
    return out;
}

struct Direction {
    const char* name;
    QPoint to;
};

class RasterLine : public ::testing::TestWithParam<std::tuple<Direction, QImage::Format>> {};

TEST_P(RasterLine, FirstPointColouredLastNotAndNoGaps) {
    const auto& [direction, format] = GetParam();
    QImage image = white(61, 61, format);
    // The longest arm is 20, so from the centre of a 61 x 61 image no line reaches an edge and
    // clipping cannot affect the counts.
    const QPoint from(30, 30);
    const QPoint to = from + direction.to;
    const QRect touched = rasterLine(image, from, to, qRgb(0, 0, 128));
    EXPECT_EQ(image.pixelColor(from), QColor(0, 0, 128));
    EXPECT_EQ(image.pixelColor(to), QColor(Qt::white));
    const std::vector<QPoint> pixels = colouredPixels(image);
    // One pixel per step along the longer axis, with the end left out: an arm of (20, 7) gives 20
    // pixels, not 21.
    const int n = std::max(std::abs(direction.to.x()), std::abs(direction.to.y()));
    EXPECT_EQ(int(pixels.size()), n);
    // A default QRect is null, and uniting it with the first pixel's rectangle yields just that
    // rectangle.
    QRect bounds;
    for (const QPoint& p : pixels)
        bounds |= QRect(p, QSize(1, 1));
    EXPECT_EQ(touched, bounds);
    // Every coloured pixel lies within half a pixel of the ideal line (along the minor axis).
    for (const QPoint& p : pixels) {
        const QPoint d = p - from;
        // Dividing by the longer arm avoids a zero divisor for horizontal and vertical lines. For
        // (20, 7) at d.x() = 10, t is 0.5 and the ideal y is 3.5, so 3 and 4 both pass; 1e-9
        // absorbs rounding.
        const double t = std::abs(direction.to.x()) >= std::abs(direction.to.y())
                             ? double(d.x()) / direction.to.x()
                             : double(d.y()) / direction.to.y();
        EXPECT_LE(std::abs(d.x() - t * direction.to.x()), 0.5 + 1e-9);
        EXPECT_LE(std::abs(d.y() - t * direction.to.y()), 0.5 + 1e-9);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Octants, RasterLine,
    ::testing::Combine(
        ::testing::Values(Direction{"Right", {20, 0}}, Direction{"Left", {-20, 0}},
                          Direction{"Down", {0, 20}}, Direction{"Up", {0, -20}},
                          Direction{"RightDown", {20, 7}}, Direction{"LeftUp", {-20, -7}},
                          Direction{"DownLeft", {-7, 20}}, Direction{"UpRight", {7, -20}},
                          Direction{"Diagonal", {-15, 15}}, Direction{"OneStep", {1, 0}}),
        ::testing::Values(QImage::Format_RGB32, QImage::Format_RGB888)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) == QImage::Format_RGB888 ? "_24bit" : "_32bit");
    });

TEST(RasterLineClipping, AHugeArmStopsAtTheEdge) {
    QImage image = white(100, 50, QImage::Format_RGB32);
    const QRect touched = rasterLine(image, QPoint(40, 20), QPoint(INT_MAX, 20), qRgb(255, 0, 0));
    EXPECT_EQ(touched, QRect(QPoint(40, 20), QPoint(99, 20)));
    // Starting at row 19 keeps this line off row 20, so the total below is 60 pixels (x 40 to 99)
    // plus 20 (y 19 to 0), none shared.
    rasterLine(image, QPoint(40, 19), QPoint(40, INT_MIN), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixelColor(40, 0), QColor(Qt::red));
    EXPECT_EQ(colouredPixels(image).size(), 60u + 20u);
}

TEST(RasterLineClipping, LinesOffThePictureColourNothing) {
    QImage image = white(10, 10, QImage::Format_RGB32);
    EXPECT_TRUE(rasterLine(image, QPoint(-5, -5), QPoint(-50, 30), qRgb(0, 0, 0)).isEmpty());
    EXPECT_TRUE(rasterLine(image, QPoint(20, 5), QPoint(40, 5), qRgb(0, 0, 0)).isEmpty());
    // Start and end coincide inside the picture; as the end is excluded, nothing is left to
    // colour.
    EXPECT_TRUE(rasterLine(image, QPoint(3, 3), QPoint(3, 3), qRgb(0, 0, 0)).isEmpty());
    QImage empty;
    EXPECT_TRUE(rasterLine(empty, QPoint(0, 0), QPoint(5, 5), qRgb(0, 0, 0)).isEmpty());
    EXPECT_TRUE(colouredPixels(image).empty());
    // A line entering from outside colours only its part on the picture.
    rasterLine(image, QPoint(-10, 4), QPoint(5, 4), qRgb(0, 0, 0));
    // Columns 0 to 4 are coloured; column 5 is the excluded end.
    EXPECT_EQ(colouredPixels(image).size(), 5u);
}

}  // namespace
