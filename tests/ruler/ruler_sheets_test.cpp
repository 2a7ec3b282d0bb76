#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <cstdio>
#include <functional>

#include "bitmap/picture_file.h"
#include "ruler/ruler_finder.h"
#include "support/body_picture.h"
#include "support/xorshift.h"
#include "tests/ruler/ruler_sheet.h"

namespace {

// The bundled scan: a ruler of 190 mm drawn at exactly 12 px/mm along its bottom edge (ticks from
// x = 60 on, every 12 pixels), with six animals and the digits beside every 10 mm tick.
TEST(RulerOnTheExampleScan, TwelvePixelsPerMillimetre) {
    const PictureFile file = readPictureFile(QStringLiteral(LM_EXAMPLE_SCAN));
    ASSERT_TRUE(file.loaded);
    const std::optional<Ruler> ruler = findRuler(*file.bitmap);
    ASSERT_TRUE(ruler.has_value());
    std::printf("example scan: %.6f px/mm, +- %.5f %%, %d ticks, %.3f degrees\n",
                ruler->pixelsPerMm, 100 * ruler->uncertainty, ruler->tickCount(), ruler->degrees);
    EXPECT_EQ(ruler->unit, RulerUnit::Millimetres);
    EXPECT_LT(std::abs(ruler->pixelsPerMm / 12 - 1), 0.0005);
    EXPECT_GE(ruler->tickCount(), 185);
    EXPECT_LE(ruler->tickCount(), 191);
    EXPECT_NEAR(ruler->degrees, 0, 0.05);
    // The ticks drawn over the picture are those of the ruler: 2 px wide at x = 60 + 12 k (pixels
    // 59 and 60 of a pen centred on the boundary between them), from y = 1451 down.
    for (const RulerTick& t : ruler->ticks) {
        const double x = t.line.center().x();
        const double k = (x - 59.5) / 12;
        EXPECT_NEAR(k, std::round(k), 0.02) << x;
        EXPECT_GT(t.line.center().y(), 1450);
        EXPECT_LT(t.line.center().y(), 1500);
    }
}

// Sheets with much on them that is no ruler, each passed through a JPEG.
struct NoRulerCase {
    const char* name;
    Ground ground;
    std::function<void(QImage&)> draw;
};

void PrintTo(const NoRulerCase& c, std::ostream* os) {
    *os << c.name;
}

class NoRuler : public ::testing::TestWithParam<NoRulerCase> {};

TEST_P(NoRuler, NothingFound) {
    const NoRulerCase& c = GetParam();
    QImage picture = paperPicture(1800, 1200, QImage::Format_RGB888, c.ground, 5);
    c.draw(picture);
    const std::optional<Ruler> ruler = findRuler(throughJpeg(picture, 85));
    EXPECT_FALSE(ruler.has_value())
        << ruler->pixelsPerMm << " px/mm from " << ruler->tickCount() << " ticks";
}

QRgb ink(Ground g) {
    return g == Ground::Light ? qRgb(30, 32, 60) : qRgb(225, 225, 215);
}

// Animals of many sizes and shapes all over the sheet, some touching.
void animals(QImage& p, Ground g) {
    XorShift random(17);
    for (int i = 0; i < 40; ++i) {
        const QPointF at(60 + random.next() % 1680, 60 + random.next() % 1080);
        const double length = 30 + random.next() % 200;
        switch (i % 3) {
            case 0:
                paintBody(p, BodyShape::ellipse(at, length, length / 4, random.next() % 180),
                          bodyColour(g));
                break;
            case 1:
                paintBody(p, BodyShape::arc(at, length, random.next() % 360, 80, length / 10),
                          bodyColour(g));
                break;
            default: {
                // Legs at even spacing: a row of short parallel strokes.
                BodyShape legged = BodyShape::ellipse(at, length, length / 3, 0);
                for (int leg = 0; leg < 6; ++leg) {
                    const QPointF root = at + QPointF(-length / 2.5 + leg * length / 6.5, 0);
                    legged.add(BodyShape::stroke(root, root + QPointF(2, length / 3), 2.5));
                }
                paintBody(p, legged, bodyColour(g));
            }
        }
    }
}

// Fibres: long thin curves, some nearly straight and parallel, crossing each other.
void fibres(QImage& p, Ground g) {
    XorShift random(23);
    for (int i = 0; i < 120; ++i) {
        const QPointF centre(random.next() % 1800, random.next() % 1200);
        const double radius = 200 + random.next() % 3000;
        paintBody(p,
                  BodyShape::arc(centre, radius, random.next() % 360,
                                 (40 + random.next() % 400) / radius * 57.3, 1.5 + (i % 3)),
                  ink(g), 0);
    }
    for (int i = 0; i < 40; ++i) {
        const QPointF from(300 + 9.0 * i, 200 + (i % 4) * 3);
        paintBody(p, BodyShape::stroke(from, from + QPointF(4, 400), 1.5), ink(g), 0);
    }
}

// Text: lines of letters, strokes of one height at a letter pitch, a blank after every few
// letters, some letters of two strokes; and a comb of 40 equal teeth, a row of ticks without any
// longer ones.
void text(QImage& p, Ground g) {
    for (int line = 0; line < 12; ++line) {
        const double top = 80 + line * 70, pitch = 13 + line % 3;
        for (int letter = 0; letter < 90; ++letter) {
            if (letter % 6 == 5)
                continue;
            const double x = 100 + letter * pitch;
            const double height = 30 + ((letter * 7 + line) % 4 == 0 ? 14 : 0);
            paintBody(p, BodyShape::stroke({x, top}, {x, top + height}, 3), ink(g), 0);
            if ((letter * 7 + line * 3) % 5 < 2)
                paintBody(
                    p,
                    BodyShape::stroke({x + pitch / 2, top + 10}, {x + pitch / 2, top + height}, 3),
                    ink(g), 0);
        }
    }
    for (int tooth = 0; tooth < 40; ++tooth) {
        const double x = 200 + tooth * 12;
        paintBody(p, BodyShape::stroke({x, 1000}, {x, 1060}, 2), ink(g), 0);
    }
}

// Dust in a grid: round specks at one pitch across and down, 40 x 25 of them, and a second grid
// of short dashes, each a little longer than wide.
void dust(QImage& p, Ground g) {
    for (int j = 0; j < 25; ++j)
        for (int i = 0; i < 40; ++i)
            paintBody(p, BodyShape::ellipse({100.0 + 12 * i, 100.0 + 12 * j}, 4, 4, 0), ink(g), 0);
    for (int j = 0; j < 20; ++j)
        for (int i = 0; i < 40; ++i) {
            const QPointF at(800.0 + 16 * i, 600.0 + 20 * j);
            paintBody(p, BodyShape::stroke(at, at + QPointF(0, 5), 3), ink(g), 0);
        }
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, NoRuler,
    ::testing::Values(
        NoRulerCase{"Animals", Ground::Light, [](QImage& p) { animals(p, Ground::Light); }},
        NoRulerCase{"AnimalsOnDark", Ground::Dark, [](QImage& p) { animals(p, Ground::Dark); }},
        NoRulerCase{"Fibres", Ground::Light, [](QImage& p) { fibres(p, Ground::Light); }},
        NoRulerCase{"FibresOnDark", Ground::Dark, [](QImage& p) { fibres(p, Ground::Dark); }},
        NoRulerCase{"TextAndAComb", Ground::Light, [](QImage& p) { text(p, Ground::Light); }},
        NoRulerCase{"TextOnDark", Ground::Dark, [](QImage& p) { text(p, Ground::Dark); }},
        NoRulerCase{"GridsOfDust", Ground::Light, [](QImage& p) { dust(p, Ground::Light); }},
        NoRulerCase{"Blank", Ground::Light, [](QImage&) {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
