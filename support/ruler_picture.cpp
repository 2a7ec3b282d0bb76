/*
 * Paints a ruler with graded ticks at any angle, optionally with a body, number-like strokes and a
 * dark ellipse over some ticks. The geometry rests on two unit vectors: u runs along the ruler and
 * v from a tick's base to its tip. rulerTick gives a tick's line without drawing it, and
 * paintRuler draws those same lines. Painting goes from back to front, so the order of the steps
 * decides what hides what.
 */
#include "support/ruler_picture.h"

#include <QLineF>
#include <cmath>

#include "support/body_picture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// In pitches, one entry per tick level from the shortest up: five for sixteenths, three for the
// others.
std::vector<double> usualLengths(RulerScale scale) {
    switch (scale) {
        case RulerScale::SixteenthsOfAnInch:
            return {1.6, 2.2, 2.8, 3.8, 5};
        case RulerScale::TenthsOfAnInch:
            return {1.2, 2, 3.1};
        case RulerScale::Millimetres:
            break;
    }
    return {2, 3, 4.5};
}

// The level of tick `index`: 0 the shortest.
int level(RulerScale scale, int index) {
    // Counts how often 2 divides the index, up to 16: tick 4 gives 2, tick 12 also 2, ticks 0 and
    // 16 give 4.
    if (scale == RulerScale::SixteenthsOfAnInch) {
        int l = 0;
        for (int step = 2; step <= 16 && index % step == 0; step *= 2)
            ++l;
        return l;
    }
    return index % 10 == 0 ? 2 : index % 5 == 0 ? 1 : 0;
}

// Picture coordinates have y pointing down, so 90 degrees is (0, 1), towards the bottom.
QPointF along(double degrees) {
    const double a = degrees * kPi / 180;
    return {std::cos(a), std::sin(a)};
}

double tickLength(const RulerDrawing& r, int index) {
    // Lengths given by the caller need an entry for each level of the scale, as the index is not
    // checked.
    const std::vector<double> lengths = r.lengths.empty() ? usualLengths(r.scale) : r.lengths;
    return lengths[static_cast<std::size_t>(level(r.scale, index))] * r.pitch;
}

}  // namespace

double divisionMillimetres(RulerScale scale) {
    switch (scale) {
        case RulerScale::SixteenthsOfAnInch:
            return 25.4 / 16;
        case RulerScale::TenthsOfAnInch:
            return 2.54;
        case RulerScale::Millimetres:
            break;
    }
    return 1;
}

// With origin (100, 50), pitch 10, 0 degrees, down and the usual millimetre lengths, tick 5 has
// level 1 and runs from (150, 50) to (150, 80).
QLineF rulerTick(const RulerDrawing& r, int index) {
    const QPointF u = along(r.degrees);
    const QPointF v = along(r.degrees + (r.down ? 90 : -90));
    const QPointF base = r.origin + index * r.pitch * u;
    return QLineF(base, base + tickLength(r, index) * v);
}

void paintRuler(QImage& picture, const RulerDrawing& r) {
    const QPointF u = along(r.degrees);
    const QPointF v = along(r.degrees + (r.down ? 90 : -90));
    const double longest = tickLength(r, 0);  // index 0 is a tick of the longest kind
    const double span = r.divisions * r.pitch;
    if (r.body) {
        // The body reaches a little beyond both ends and well beyond the longest ticks; its edge
        // line lies just outside the ticks' bases.
        const double margin = 3 * r.pitch;
        const double depth = longest * 1.8;
        // Across the ruler the body spans from 2 tick widths behind the bases to depth beyond
        // them. The edge line fills the outer tick width of that strip, leaving one tick width
        // clear before the ticks.
        const QPointF centre = r.origin + (span / 2) * u + (depth / 2 - r.tickWidth) * v;
        paintBody(
            picture,
            BodyShape::rectangle(centre, span + 2 * margin, depth + 2 * r.tickWidth, r.degrees),
            *r.body, 2, 11);
        const QPointF edge = r.origin - 1.5 * r.tickWidth * v + (span / 2) * u;
        paintBody(picture, BodyShape::rectangle(edge, span + 2 * margin, r.tickWidth, r.degrees),
                  qRgb((qRed(r.ink) + qRed(*r.body)) / 2, (qGreen(r.ink) + qGreen(*r.body)) / 2,
                       (qBlue(r.ink) + qBlue(*r.body)) / 2),
                  0);
    }
    const int major = r.scale == RulerScale::SixteenthsOfAnInch ? 16 : 10;
    // Both end ticks are drawn, so there is one more tick than divisions.
    for (int k = 0; k <= r.divisions; ++k) {
        const QLineF tick = rulerTick(r, k);
        const double degrees = r.degrees + (r.down ? 90 : -90);
        paintBody(picture, BodyShape::rectangle(tick.center(), tick.length(), r.tickWidth, degrees),
                  r.ink, 0);
        if (r.body && r.numbers && k % major == 0) {
            // A number of one or two strokes beside the tip, off the grid of ticks.
            const QPointF at = tick.p2() + 0.6 * r.pitch * v + 0.35 * r.pitch * u;
            const double h = 1.2 * r.pitch;
            paintBody(picture, BodyShape::stroke(at, at + h * v, r.tickWidth), r.ink, 0);
            // Odd numbers get a second stroke: on a millimetre ruler tick 10 has two, ticks 0 and
            // 20 one.
            if ((k / major) % 2 == 1)
                paintBody(
                    picture,
                    BodyShape::stroke(at + 0.5 * h * u, at + 0.5 * h * u + h * v, r.tickWidth),
                    r.ink, 0);
        }
    }
    // A coveredTo below coveredFrom means nothing is covered.
    if (r.coveredTo >= r.coveredFrom) {
        // A dark animal lying across the ticks, a little wider than them.
        const QPointF from = r.origin + (r.coveredFrom - 0.6) * r.pitch * u;
        const QPointF to = r.origin + (r.coveredTo + 0.6) * r.pitch * u;
        // Across the ruler the ellipse reaches from 0.2 of the longest tick behind the bases to
        // 0.4 beyond its tip. Along it, covering ticks 3 to 5 at pitch 10 gives a length of 32,
        // drawn as 36.8.
        const QPointF middle = (from + to) / 2 + 0.6 * longest * v;
        const double length = QLineF(from, to).length();
        paintBody(picture, BodyShape::ellipse(middle, length * 1.15, longest * 1.6, r.degrees),
                  bodyColour(Ground::Light), 8, 5);
    }
}
