#include <gtest/gtest.h>

#include <QImage>
#include <QPointF>
#include <cmath>
#include <string>

#include "autolength/body_length.h"
#include "bitmap/picture_file.h"
#include "tests/support/printers.h"

namespace {

// The animals tools/make_example draws on examples/sample_scan.jpg (2400 x 1600, 12 pixels a
// millimetre), in its painter's coordinates, where a pixel's centre lies half a pixel in.
const QPointF kHalf(0.5, 0.5);

struct Cubic {
    QPointF a, b, c, d;
    QPointF at(double t) const {
        const double u = 1 - t;
        return u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * c + t * t * t * d;
    }
    double length() const {
        double sum = 0;
        QPointF previous = a;
        for (int i = 1; i <= 20000; ++i) {
            const QPointF p = at(i / 20000.0);
            sum += std::hypot(p.x() - previous.x(), p.y() - previous.y());
            previous = p;
        }
        return sum;
    }
};

struct Animal {
    const char* name;
    QPointF press;    // painter's coordinates
    double expected;  // from the drawing
    double tolerance;
};

// A worm is a stroke with round ends along a cubic curve: the curve's length and half its width
// at each end.
Animal worm(const char* name, Cubic curve, double width) {
    const double length = curve.length() + width;
    return {name, curve.at(0.5), length, 0.02 * length};
}

// A copepod's body is an ellipse 0.8 times the animal's nominal length, centred 0.1 of that
// behind the animal's centre along its axis; its tail, its fork and its antennae do not count.
Animal copepod(const char* name, QPointF centre, double length, double degrees) {
    const double a = degrees * M_PI / 180;
    const QPointF bodyCentre = centre - 0.1 * length * QPointF(std::cos(a), std::sin(a));
    const double body = 0.8 * length;
    return {name, bodyCentre, body, 0.01 * body + 2};
}

class ExampleScan : public ::testing::TestWithParam<Animal> {
protected:
    static void SetUpTestSuite() {
        PictureFile file = readPictureFile(QStringLiteral(LM_EXAMPLE_SCAN), [] { return -1LL; });
        ASSERT_TRUE(file.loaded && file.bitmap);
        scan_ = new QImage(*file.bitmap);
    }
    static void TearDownTestSuite() {
        delete scan_;
        scan_ = nullptr;
    }
    static QImage* scan_;
};

QImage* ExampleScan::scan_ = nullptr;

TEST_P(ExampleScan, AnimalsMeasureAsTheyWereDrawn) {
    const Animal& a = GetParam();
    const QPoint press = (a.press - kHalf).toPoint();
    const BodyLength r = measureBodyLength(*scan_, press, 5);
    ASSERT_TRUE(r.midline) << r.reason.toStdString();
    std::printf("| %s | %.1f | %.1f | %+.2f %% |\n", a.name, a.expected, r.midline->length,
                100 * (r.midline->length - a.expected) / a.expected);
    EXPECT_NEAR(r.midline->length, a.expected, a.tolerance);
}

constexpr double kMm = 12;

INSTANTIATE_TEST_SUITE_P(
    Animals, ExampleScan,
    ::testing::Values(
        worm("WormTopLeft", {{310, 260}, {345, 215}, {390, 300}, {440, 250}}, 0.9 * kMm),
        worm("WormUpright", {{1450, 400}, {1475, 460}, {1425, 500}, {1465, 555}}, 0.8 * kMm),
        worm("WormRight", {{1900, 1100}, {1940, 1080}, {1960, 1125}, {2005, 1110}}, 0.7 * kMm),
        copepod("Copepod7mm", {820, 900}, 7 * kMm, 25),
        copepod("Copepod5mm", {1100, 250}, 5 * kMm, -70),
        copepod("Copepod9mm", {480, 1180}, 9 * kMm, 160)),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExampleScanPresses, TheRulerIsMeasuredAndThePaperEmpty) {
    PictureFile file = readPictureFile(QStringLiteral(LM_EXAMPLE_SCAN), [] { return -1LL; });
    ASSERT_TRUE(file.loaded && file.bitmap);
    // A tick of the ruler joins its frame, which lies on the sheet with paper all round it: the
    // frame is measured, 2360 pixels and its border of 2 from x = 20 on.
    const BodyLength ruler = measureBodyLength(*file.bitmap, {1200, 1475}, 5);
    ASSERT_TRUE(ruler.midline) << ruler.reason.toStdString();
    EXPECT_NEAR(ruler.midline->length, 2362, 0.01 * 2362);
    EXPECT_NEAR(ruler.bounds.left(), 19, 2);
    EXPECT_NEAR(ruler.bounds.right(), 2381, 2);
    EXPECT_EQ(measureBodyLength(*file.bitmap, {1200, 800}, 5).reason,
              QString::fromLatin1(kNoObjectHere));
}

}  // namespace
