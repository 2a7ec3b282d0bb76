#include <gtest/gtest.h>

#include <QImage>
#include <QLineF>
#include <QPointF>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "autolength/body_length.h"
#include "bitmap/reduction.h"
#include "support/body_picture.h"
#include "tests/support/printers.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

QPointF along(QPointF centre, double distance, double degrees) {
    const double a = degrees * kPi / 180;
    return centre + distance * QPointF(std::cos(a), std::sin(a));
}

// How close a measured length has to come to the true one, and each end of the midline to the
// body's.
enum class Body {
    Straight,  // 1 % + 2 pixels
    Curved,    // 2 %
};

double tolerance(Body body, double expected) {
    return body == Body::Straight ? 0.01 * expected + 2 : 0.02 * expected;
}

// A body on a sheet, what its geometry says its length is, and where it is pressed.
struct Specimen {
    BodyShape shape;
    double length = 0;          // from the geometry
    std::vector<QPointF> ends;  // where the midline must end, when the geometry says
    QPointF onBody;             // a point inside the body
    double width = 0;           // across a straight body
    bool appendages = false;    // legs or a tail, whose roots may pull the midline aside
};

Specimen ellipse(QPointF centre, double length, double width, double degrees) {
    return {BodyShape::ellipse(centre, length, width, degrees),
            length,
            {along(centre, length / 2, degrees), along(centre, -length / 2, degrees)},
            centre,
            width};
}

Specimen rectangle(QPointF centre, double length, double width, double degrees) {
    return {BodyShape::rectangle(centre, length, width, degrees),
            length,
            {along(centre, length / 2, degrees), along(centre, -length / 2, degrees)},
            centre,
            width};
}

// The end of a worm: the end of its centre line carried on by half its width along the circle's
// tangent there, outwards.
QPointF wormEnd(QPointF centre, double radius, double degrees, double outwards, double width) {
    return along(along(centre, radius, degrees), width / 2, degrees + outwards);
}

// A worm along an arc: the centre line's length and a round end of half its width at each end.
Specimen worm(QPointF centre, double radius, double fromDegrees, double spanDegrees, double width) {
    const double line = radius * std::abs(spanDegrees) * kPi / 180;
    const double turn = spanDegrees > 0 ? 90 : -90;
    return {BodyShape::arc(centre, radius, fromDegrees, spanDegrees, width),
            line + width,
            {wormEnd(centre, radius, fromDegrees, -turn, width),
             wormEnd(centre, radius, fromDegrees + spanDegrees, turn, width)},
            along(centre, radius, fromDegrees + spanDegrees / 2)};
}

// A worm bent one way, then the other: two arcs meeting with one tangent.
Specimen sWorm(QPointF start, double radius, double span, double width) {
    const QPointF c1 = start + QPointF(0, radius);
    // First arc from the top of its circle (270 degrees) clockwise by `span`, the second
    // continues from the same point round a centre on the other side, anticlockwise.
    const double jointAngle = 270 + span;
    const QPointF joint = along(c1, radius, jointAngle);
    const QPointF c2 = joint + (joint - c1);
    Specimen s{BodyShape::arc(c1, radius, 270, span, width),
               2 * radius * span * kPi / 180 + width,
               {wormEnd(c1, radius, 270, -90, width),
                wormEnd(c2, radius, jointAngle - 180 - span, -90, width)},
               joint};
    s.shape.add(BodyShape::arc(c2, radius, jointAngle - 180, -span, width));
    return s;
}

// Thin legs along both sides and two antennae reaching forward beyond the head: none of them
// counts.
Specimen withLegs(Specimen body, QPointF centre, double length, double width, double degrees,
                  int pairs, double legWidth) {
    for (int i = 0; i < pairs; ++i) {
        const double at = (-0.3 + 0.6 * i / std::max(1, pairs - 1)) * length;
        const QPointF root = along(centre, at, degrees);
        for (int side : {-1, 1}) {
            const QPointF tip = along(root, width / 2 + 0.6 * width, degrees + side * 100);
            body.shape.add(BodyShape::stroke(root, tip, legWidth));
        }
    }
    for (int side : {-1, 1}) {
        const QPointF root =
            along(along(centre, 0.38 * length, degrees), side * 0.15 * width, degrees + 90);
        body.shape.add(
            BodyShape::stroke(root, along(root, 0.35 * length, degrees + side * 35), legWidth));
    }
    body.appendages = true;
    return body;
}

// A tail along the axis from inside the body beyond its rear end, forked at its tip (as a
// copepod's furca): it does not count.
Specimen withTail(Specimen body, QPointF centre, double length, double width, double degrees) {
    const double tailWidth = width / 8;
    const QPointF root = along(centre, -0.4 * length, degrees);
    const QPointF tip = along(centre, -0.8 * length, degrees);
    body.shape.add(BodyShape::stroke(root, tip, tailWidth));
    body.shape.add(BodyShape::stroke(tip, along(tip, 0.15 * length, degrees + 150), tailWidth));
    body.shape.add(BodyShape::stroke(tip, along(tip, 0.15 * length, degrees - 150), tailWidth));
    body.appendages = true;
    return body;
}

struct AccuracyCase {
    const char* name;
    std::function<Specimen()> specimen;
    Body body;
    Ground ground;
    QImage::Format format;
    // The press: on the body, or converted from the pixel of the reduced view that shows it.
    bool fromReducedView = false;
};

// The sheet each body lies on: reaching as far again beyond the body as the body lies from its
// top left corner, and more than three times the body's size, so that the body is no larger than
// a third of the picture.
QSize sheetFor(const QRectF& bounds) {
    const auto side = [](double near, double far, double extent) {
        return std::max({400, static_cast<int>(std::ceil(near + far)) + 1,
                         static_cast<int>(std::ceil(3.3 * extent))});
    };
    return {side(bounds.left(), bounds.right(), bounds.width()),
            side(bounds.top(), bounds.bottom(), bounds.height())};
}

void PrintTo(const AccuracyCase& c, std::ostream* os) {
    *os << c.name;
}

// The full-size pixel the image window hands on for a press on the reduced view's pixel that
// shows `full`: the reduced picture takes column x * W / w, and a press on it is mapped back the
// same way. Five screen pixels of reach become 5 W / w full-size pixels.
QPoint viaReducedView(QPointF full, QSize picture, int& reach) {
    const QSize reduced = reducedSize(picture.width(), picture.height());
    const int rx = static_cast<int>(std::lround(full.x()) * reduced.width() / picture.width());
    const int ry = static_cast<int>(std::lround(full.y()) * reduced.height() / picture.height());
    reach = static_cast<int>(std::ceil(5.0 * picture.width() / reduced.width()));
    return {static_cast<int>(static_cast<long long>(rx) * picture.width() / reduced.width()),
            static_cast<int>(static_cast<long long>(ry) * picture.height() / reduced.height())};
}

class Accuracy : public ::testing::TestWithParam<AccuracyCase> {};

TEST_P(Accuracy, LengthAlongTheBodyAsItsGeometrySays) {
    const AccuracyCase& c = GetParam();
    const Specimen s = c.specimen();
    const QSize size = sheetFor(s.shape.bounds());
    QImage picture = paperPicture(size.width(), size.height(), c.format, c.ground);
    paintBody(picture, s.shape, bodyColour(c.ground));

    int reach = 5;
    const QPoint press =
        c.fromReducedView ? viaReducedView(s.onBody, size, reach) : s.onBody.toPoint();
    const BodyLength result = measureBodyLength(picture, press, reach);
    ASSERT_TRUE(result.midline) << result.reason.toStdString();
    const double measured = result.midline->length;
    const double allowed = tolerance(c.body, s.length);
    std::printf("| %s | %.1f | %.1f | %+.2f %% |\n", c.name, s.length, measured,
                100 * (measured - s.length) / s.length);
    EXPECT_NEAR(measured, s.length, allowed);
    EXPECT_TRUE(result.reason.isEmpty());
    // The window read covers the body and not the whole sheet.
    EXPECT_TRUE(QRectF(result.window).contains(s.shape.bounds().adjusted(1, 1, -1, -1)));
    EXPECT_LT(static_cast<double>(result.window.width()) * result.window.height(),
              0.5 * size.width() * size.height());

    const std::vector<QPointF>& points = result.midline->points;
    ASSERT_GE(points.size(), 2u);
    if (c.body == Body::Straight) {
        // Along the axis between the ends, to a pixel and a half and a thousandth of the length;
        // where legs leave the body, their roots may pull it aside by a hundredth of its width.
        const double aside = 1.5 + 0.001 * s.length + (s.appendages ? 0.01 * s.width : 0);
        const QLineF axis(s.ends[0], s.ends[1]);
        const QPointF unit = axis.unitVector().p2() - axis.p1();
        for (std::size_t i = 1; i + 1 < points.size(); ++i) {
            const QPointF d = points[i] - axis.p1();
            EXPECT_LE(std::abs(d.x() * unit.y() - d.y() * unit.x()), aside)
                << "point " << i << " at (" << points[i].x() << ", " << points[i].y() << ")";
        }
    }
    if (s.ends.size() == 2) {
        // Each end near one of the body's, either way round.
        const QPointF a = points.front(), b = points.back();
        const auto off = [](QPointF p, QPointF q) { return QLineF(p, q).length(); };
        const double straight = std::max(off(a, s.ends[0]), off(b, s.ends[1]));
        const double crossed = std::max(off(a, s.ends[1]), off(b, s.ends[0]));
        EXPECT_LE(std::min(straight, crossed), allowed)
            << "ends at (" << a.x() << ", " << a.y() << ") and (" << b.x() << ", " << b.y() << ")";
    }
}

const QImage::Format RGB888 = QImage::Format_RGB888;
const QImage::Format RGB32 = QImage::Format_RGB32;

INSTANTIATE_TEST_SUITE_P(
    Bodies, Accuracy,
    ::testing::Values(
        // Ellipses: the major axis.
        AccuracyCase{"Ellipse30Level",
                     [] {
                         return ellipse({200, 200}, 30, 10, 0);
                     },
                     Body::Straight, Ground::Light, RGB888},
        AccuracyCase{"Ellipse100At30",
                     [] {
                         return ellipse({200, 200}, 100, 28, 30);
                     },
                     Body::Straight, Ground::Light, RGB32},
        AccuracyCase{"Ellipse300At45LightOnDark",
                     [] {
                         return ellipse({500, 500}, 300, 90, 45);
                     },
                     Body::Straight, Ground::Dark, RGB888},
        AccuracyCase{"Ellipse400Slender1To8At60",
                     [] {
                         return ellipse({700, 700}, 400, 50, 60);
                     },
                     Body::Straight, Ground::Light, RGB888},
        AccuracyCase{"Ellipse1000At120",
                     [] {
                         return ellipse({1700, 1700}, 1000, 250, 120);
                     },
                     Body::Straight, Ground::Light, RGB32},
        AccuracyCase{"Ellipse3000At10LightOnDark",
                     [] {
                         return ellipse({4600, 1600}, 3000, 600, 10);
                     },
                     Body::Straight, Ground::Dark, RGB888},
        // Rectangles: the long side.
        AccuracyCase{"Rectangle40Level",
                     [] {
                         return rectangle({200, 200}, 40, 12, 0);
                     },
                     Body::Straight, Ground::Light, RGB888},
        AccuracyCase{"Rectangle200At75",
                     [] {
                         return rectangle({400, 400}, 200, 40, 75);
                     },
                     Body::Straight, Ground::Light, RGB32},
        AccuracyCase{"Rectangle800At20LightOnDark",
                     [] {
                         return rectangle({1400, 1400}, 800, 150, 20);
                     },
                     Body::Straight, Ground::Dark, RGB888},
        AccuracyCase{"Rectangle3000Upright",
                     [] {
                         return rectangle({700, 4600}, 3000, 400, 90);
                     },
                     Body::Straight, Ground::Light, RGB888},
        // Worms along arcs: the centre line and the round ends.
        AccuracyCase{"Worm100",
                     [] {
                         return worm({200, 200}, 40, 200, 140, 10);
                     },
                     Body::Curved, Ground::Light, RGB888},
        AccuracyCase{"Worm200",
                     [] {
                         return worm({300, 300}, 80, 30, 150, 14);
                     },
                     Body::Curved, Ground::Light, RGB32},
        AccuracyCase{"Worm600LightOnDark",
                     [] {
                         return worm({900, 900}, 250, 100, 130, 30);
                     },
                     Body::Curved, Ground::Dark, RGB888},
        AccuracyCase{"Worm3000",
                     [] {
                         return worm({3000, 3000}, 1000, 190, 160, 60);
                     },
                     Body::Curved, Ground::Light, RGB888},
        AccuracyCase{"SWorm400",
                     [] {
                         return sWorm({600, 300}, 90, 110, 18);
                     },
                     Body::Curved, Ground::Light, RGB888},
        // Bodies with thin legs and antennae: the body alone.
        AccuracyCase{
            "Legs60",
            [] {
                return withLegs(ellipse({300, 300}, 60, 20, 0), {300, 300}, 60, 20, 0, 3, 2);
            },
            Body::Straight, Ground::Light, RGB888},
        AccuracyCase{
            "Legs200At40",
            [] {
                return withLegs(ellipse({600, 600}, 200, 60, 40), {600, 600}, 200, 60, 40, 3, 8);
            },
            Body::Straight, Ground::Light, RGB32},
        AccuracyCase{"Legs600RectangleLightOnDark",
                     [] {
                         return withLegs(rectangle({1500, 1500}, 600, 120, 100), {1500, 1500}, 600,
                                         120, 100, 4, 20);
                     },
                     Body::Straight, Ground::Dark, RGB888},
        AccuracyCase{"Legs2000At15",
                     [] {
                         return withLegs(ellipse({4000, 2800}, 2000, 500, 15), {4000, 2800}, 2000,
                                         500, 15, 4, 60);
                     },
                     Body::Straight, Ground::Light, RGB888},
        AccuracyCase{"TailAlongTheAxis120At25",
                     [] {
                         return withTail(ellipse({400, 400}, 120, 40, 25), {400, 400}, 120, 40, 25);
                     },
                     Body::Straight, Ground::Light, RGB888},
        AccuracyCase{
            "TailAlongTheAxis900LightOnDark",
            [] {
                return withTail(ellipse({2000, 2000}, 900, 300, 200), {2000, 2000}, 900, 300, 200);
            },
            Body::Straight, Ground::Dark, RGB32},
        // Pressed on the reduced view, 5 screen pixels of reach.
        AccuracyCase{"Ellipse300ViaReducedView",
                     [] {
                         return ellipse({2000, 1500}, 300, 80, 20);
                     },
                     Body::Straight, Ground::Light, RGB888, true},
        AccuracyCase{"Worm300ViaReducedView",
                     [] {
                         return worm({2500, 2000}, 120, 0, 140, 10);
                     },
                     Body::Curved, Ground::Light, RGB888, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
