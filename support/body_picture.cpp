/*
 * Draws bodies of known dimensions on a synthetic paper ground and disturbs the picture with
 * grain, shading, specks, fibres, blur or a dark surround. A shape is a list of parts, each with a
 * distance that is negative inside; the shape's distance is the smallest of them, so adding shapes
 * unites them. paintBody visits only the pixels around bounds(), so a part's bounds must enclose
 * its inside. The copepod and daphnid builders assemble such shapes and report the measures they
 * were built with. The effects change the picture in place, one after the other, so their order
 * matters.
 */
#include "support/body_picture.h"

#include <QLineF>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include <QPolygonF>

#include "support/xorshift.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

double radians(double degrees) {
    return degrees * kPi / 180;
}

// Rounds before clamping, so 254.6 becomes 255 and -3 becomes 0; a plain cast to a byte would wrap
// round instead.
int clampByte(double v) {
    return std::clamp(static_cast<int>(std::lround(v)), 0, 255);
}

// t is the foot of the perpendicular as a fraction of the segment, held to 0..1 so that points
// beyond an end measure to that end. From (13, 4) to the segment (0, 0)-(10, 0), t is 1.3, held to
// 1, and the distance 5. A segment of no length counts as the point a.
double segmentDistance(QPointF p, QPointF a, QPointF b) {
    const QPointF ab = b - a, ap = p - a;
    const double length2 = QPointF::dotProduct(ab, ab);
    const double t =
        length2 > 0 ? std::clamp(QPointF::dotProduct(ap, ab) / length2, 0.0, 1.0) : 0.0;
    const QPointF nearest = a + t * ab;
    return std::hypot(p.x() - nearest.x(), p.y() - nearest.y());
}

// Every format but RGB888 is read as 32-bit QRgb pixels, so a picture handed to these functions
// must have one of those two layouts. x and y are not checked.
QRgb readPixel(const QImage& image, int x, int y) {
    if (image.format() == QImage::Format_RGB888) {
        const uchar* p = image.constScanLine(y) + 3 * x;
        return qRgb(p[0], p[1], p[2]);
    }
    return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
}

// Same two layouts as readPixel. In the 32-bit case qRgb sets the alpha to opaque.
void writePixel(QImage& image, int x, int y, int r, int g, int b) {
    if (image.format() == QImage::Format_RGB888) {
        uchar* p = image.scanLine(y) + 3 * x;
        p[0] = static_cast<uchar>(r);
        p[1] = static_cast<uchar>(g);
        p[2] = static_cast<uchar>(b);
        return;
    }
    reinterpret_cast<QRgb*>(image.scanLine(y))[x] = qRgb(r, g, b);
}

}  // namespace

// Image y runs downwards, so growing angles turn clockwise on the screen: 90 degrees points down.
// A negative distance steps backwards.
QPointF pointAlong(QPointF from, double distance, double degrees) {
    const double a = radians(degrees);
    return from + distance * QPointF(std::cos(a), std::sin(a));
}

// The part keeps half axes, p along the direction and q across it, and the cosine and sine of the
// angle, so that the trigonometry is done once and not for each pixel.
BodyShape BodyShape::ellipse(QPointF centre, double length, double width, double degrees) {
    BodyShape s;
    Part part{Kind::Ellipse, centre, centre, length / 2, width / 2};
    part.cosA = std::cos(radians(degrees));
    part.sinA = std::sin(radians(degrees));
    s.parts_.push_back(part);
    return s;
}

// An ellipse and a rectangle need the same centre, half sides and angle; only the kind decides how
// distance and bounds read them.
BodyShape BodyShape::rectangle(QPointF centre, double length, double width, double degrees) {
    BodyShape s = ellipse(centre, length, width, degrees);
    s.parts_.back().kind = Kind::Rectangle;
    return s;
}

// The width is spread evenly about the line and the ends are round, so the drawn stroke is longer
// than from-to by one width.
BodyShape BodyShape::stroke(QPointF from, QPointF to, double width) {
    BodyShape s;
    Part part{Kind::Stroke, from, to};
    part.halfWidth = width / 2;
    s.parts_.push_back(part);
    return s;
}

BodyShape BodyShape::arc(QPointF centre, double radius, double fromDegrees, double spanDegrees,
                         double width) {
    BodyShape s;
    Part part{Kind::Arc, centre, centre, radius};
    // Kept as a start and a positive span.
    part.q = radians(spanDegrees < 0 ? fromDegrees + spanDegrees : fromDegrees);
    part.r = radians(std::abs(spanDegrees));
    part.halfWidth = width / 2;
    s.parts_.push_back(part);
    return s;
}

// Here p and q hold the radii of the two end discs, at from and at to.
BodyShape BodyShape::taper(QPointF from, QPointF to, double fromWidth, double toWidth) {
    BodyShape s;
    Part part{Kind::Taper, from, to, fromWidth / 2, toWidth / 2};
    s.parts_.push_back(part);
    return s;
}

// A polyline's segments, and for each cell of a grid the segments that pass through it, so that
// the distance of a point looks at the segments near it only.
struct BodyShape::Lines {
    // Segment i runs from points[i] to points[i + 1]; the cells store i.
    std::vector<QPointF> points;
    double cell = 1;
    // The corner from which cells are counted. It has to move together with the points, or lookups
    // land in the wrong cells.
    QPointF origin;
    int cols = 0, rows = 0;
    std::vector<std::vector<int>> segments;  // per cell, row after row
    // Includes half the line's width on each side.
    QRectF bounds;
};

// The grid is built once here, and partDistance then looks only at the 3 x 3 cells round a point.
// That is enough because a cell is wider than kPolylineReach plus half the width: a segment near
// enough to matter cannot lie two cells away.
BodyShape BodyShape::polyline(std::vector<QPointF> points, double width) {
    auto lines = std::make_shared<Lines>();
    const double h = width / 2;
    lines->bounds = QPolygonF(QList<QPointF>(points.begin(), points.end()))
                        .boundingRect()
                        .adjusted(-h, -h, h, h);
    lines->cell = kPolylineReach + h + 1;
    lines->origin = lines->bounds.topLeft();
    // The added one takes in the partly filled last cell: a width of 95 with cells of 10 gives 10
    // columns. It also leaves at least one column when the points lie above one another.
    lines->cols = static_cast<int>(lines->bounds.width() / lines->cell) + 1;
    lines->rows = static_cast<int>(lines->bounds.height() / lines->cell) + 1;
    lines->segments.resize(static_cast<std::size_t>(lines->cols) * lines->rows);
    // Clamped so that rounding at the far edge cannot give an index past the grid.
    const auto cellOf = [&](double v, double o, int n) {
        return std::clamp(static_cast<int>((v - o) / lines->cell), 0, n - 1);
    };
    for (std::size_t i = 1; i < points.size(); ++i) {
        const QPointF a = points[i - 1], b = points[i];
        const int x0 = cellOf(std::min(a.x(), b.x()), lines->origin.x(), lines->cols);
        const int x1 = cellOf(std::max(a.x(), b.x()), lines->origin.x(), lines->cols);
        const int y0 = cellOf(std::min(a.y(), b.y()), lines->origin.y(), lines->rows);
        const int y1 = cellOf(std::max(a.y(), b.y()), lines->origin.y(), lines->rows);
        // A segment is entered in every cell of its bounding box, also in those a slanting one
        // does not cross. The extra entries cost time but cannot change a minimum of distances.
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                lines->segments[static_cast<std::size_t>(y) * lines->cols + x].push_back(
                    static_cast<int>(i - 1));
    }
    // Moved only now, as the loop above still reads the points.
    lines->points = std::move(points);
    BodyShape s;
    Part part{Kind::Polyline};
    part.halfWidth = h;
    // Copies of the shape share this grid through the pointer, so it must not be altered once it
    // is in a part.
    part.lines = std::move(lines);
    s.parts_.push_back(part);
    return s;
}

// Appends the parts without merging them. Because the distance is their minimum, overlapping parts
// paint as one body with no seam. Returns the shape itself so that calls can be chained.
BodyShape& BodyShape::add(const BodyShape& other) {
    parts_.insert(parts_.end(), other.parts_.begin(), other.parts_.end());
    return *this;
}

BodyShape BodyShape::translated(QPointF offset) const {
    BodyShape moved = *this;
    for (Part& part : moved.parts_) {
        part.a += offset;
        part.b += offset;
        if (part.lines) {
            // Other shapes may share the grid, so it is copied before it is moved. The cell lists
            // stay valid as they are, because points and origin shift by the same offset.
            auto lines = std::make_shared<Lines>(*part.lines);
            for (QPointF& p : lines->points)
                p += offset;
            lines->origin += offset;
            lines->bounds.translate(offset);
            part.lines = std::move(lines);
        }
    }
    return moved;
}

// Negative inside, zero on the outline, positive outside. Painting needs the value to be good near
// the outline; farther off, the ellipse's is an estimate and the polyline's is capped.
double BodyShape::partDistance(const Part& part, QPointF p) {
    const QPointF d = p - part.a;
    switch (part.kind) {
        case Kind::Ellipse: {
            // The offset turned into the ellipse's own axes. f is 0 on the outline, and dividing
            // it by the length of its gradient gives the distance to first order: with half axes
            // 10 and 5, a point 12 along the axis gives 0.44 / 0.24 = 1.83, where the true
            // distance is 2.
            const double u = d.x() * part.cosA + d.y() * part.sinA;
            const double v = -d.x() * part.sinA + d.y() * part.cosA;
            const double f = u * u / (part.p * part.p) + v * v / (part.q * part.q) - 1;
            const double gu = 2 * u / (part.p * part.p), gv = 2 * v / (part.q * part.q);
            const double g = std::hypot(gu, gv);
            // At the centre the gradient vanishes and the division would fail; the half width
            // stands for the depth there.
            if (g < 1e-12)
                return -part.q;
            return f / g;
        }
        case Kind::Rectangle: {
            // u and v tell how far the point lies beyond each pair of sides, negative within them.
            // With half sides 10 and 5, the point (13, 9) has 3 and 4 and so the distance 5 to the
            // corner, while (8, 0) has -2 and -5 and lies 2 inside the nearest side.
            const double u = std::abs(d.x() * part.cosA + d.y() * part.sinA) - part.p;
            const double v = std::abs(-d.x() * part.sinA + d.y() * part.cosA) - part.q;
            return std::hypot(std::max(u, 0.0), std::max(v, 0.0)) + std::min(std::max(u, v), 0.0);
        }
        case Kind::Stroke:
            return segmentDistance(p, part.a, part.b) - part.halfWidth;
        case Kind::Arc: {
            // The angle is counted from the arc's start and brought into one turn, so an arc may
            // cross the jump of atan2 at 180 degrees. With a start of 170 and a span of 40, a
            // point at -170 gives -340, which becomes 20 and lies within the arc.
            double angle = std::atan2(d.y(), d.x()) - part.q;
            angle -= 2 * kPi * std::floor(angle / (2 * kPi));
            if (angle <= part.r)
                return std::abs(std::hypot(d.x(), d.y()) - part.p) - part.halfWidth;
            const auto endAt = [&](double a) {
                return part.a + part.p * QPointF(std::cos(a), std::sin(a));
            };
            // Beside the span the nearest part of the arc is one of its ends, which gives it round
            // caps like a stroke's.
            const QPointF e0 = endAt(part.q), e1 = endAt(part.q + part.r);
            return std::min(std::hypot(p.x() - e0.x(), p.y() - e0.y()),
                            std::hypot(p.x() - e1.x(), p.y() - e1.y())) -
                   part.halfWidth;
        }
        case Kind::Taper: {
            // Round cone (two discs and their common tangents), after Inigo Quilez's distance.
            const QPointF ba = part.b - part.a, pa = p - part.a;
            const double r1 = part.p, r2 = part.q;
            const double l2 = QPointF::dotProduct(ba, ba);
            // The two ends coincide, so there is no axis to project on and the larger disc is the
            // whole shape.
            if (l2 < 1e-12)
                return std::hypot(pa.x(), pa.y()) - std::max(r1, r2);
            const double rr = r1 - r2;
            const double a2 = l2 - rr * rr;
            const double il2 = 1.0 / l2;
            // y and z place the point along the axis from either end, and x2 is its squared
            // distance from the axis, all scaled by powers of the length so that a root is taken
            // only on returning.
            const double y = QPointF::dotProduct(pa, ba);
            const double z = y - l2;
            const QPointF w = pa * l2 - ba * y;
            const double x2 = QPointF::dotProduct(w, w);
            const double y2 = y * y * l2;
            const double z2 = z * z * l2;
            const double k = (rr > 0 ? 1 : rr < 0 ? -1 : 0) * rr * rr * x2;
            // The returns are, in turn, the cap at b, the cap at a and the sloping side. Midway on
            // the axis between radii 4 and 2 set ten apart, the side applies and gives -3, the
            // radius there.
            if ((z > 0 ? 1 : z < 0 ? -1 : 0) * a2 * z2 > k)
                return std::sqrt(x2 + z2) * il2 - r2;
            if ((y > 0 ? 1 : y < 0 ? -1 : 0) * a2 * y2 < k)
                return std::sqrt(x2 + y2) * il2 - r1;
            return (std::sqrt(x2 * a2 * il2) + y * rr) * il2 - r1;
        }
        case Kind::Polyline: {
            const Lines& lines = *part.lines;
            // floor, not a cast: a point just left of the grid has to get cell -1, where a cast
            // would round it to 0. The loops then keep to the cells that exist.
            const int cx = static_cast<int>(std::floor((p.x() - lines.origin.x()) / lines.cell));
            const int cy = static_cast<int>(std::floor((p.y() - lines.origin.y()) / lines.cell));
            // The value when no segment is near. After the half width is taken off it comes to 2 *
            // kPolylineReach + 1, so a far point reads as outside, though not by its true
            // distance.
            double d = kPolylineReach + lines.cell;
            for (int y = std::max(0, cy - 1); y <= std::min(lines.rows - 1, cy + 1); ++y) {
                for (int x = std::max(0, cx - 1); x <= std::min(lines.cols - 1, cx + 1); ++x) {
                    for (int i : lines.segments[static_cast<std::size_t>(y) * lines.cols + x]) {
                        d = std::min(
                            d, segmentDistance(p, lines.points[static_cast<std::size_t>(i)],
                                               lines.points[static_cast<std::size_t>(i) + 1]));
                    }
                }
            }
            return d - part.halfWidth;
        }
    }
    return std::numeric_limits<double>::infinity();
}

QRectF BodyShape::partBounds(const Part& part) {
    switch (part.kind) {
        case Kind::Ellipse: {
            // The extreme points of a turned ellipse: half axes 10 and 5 at 45 degrees reach the
            // root of 50 + 12.5, about 7.9, both ways. The corners of a turned rectangle, below,
            // would reach 10.6.
            const double ex = std::hypot(part.p * part.cosA, part.q * part.sinA);
            const double ey = std::hypot(part.p * part.sinA, part.q * part.cosA);
            return QRectF(part.a - QPointF(ex, ey), part.a + QPointF(ex, ey));
        }
        case Kind::Rectangle: {
            const double ex = std::abs(part.p * part.cosA) + std::abs(part.q * part.sinA);
            const double ey = std::abs(part.p * part.sinA) + std::abs(part.q * part.cosA);
            return QRectF(part.a - QPointF(ex, ey), part.a + QPointF(ex, ey));
        }
        case Kind::Stroke:
            // Normalized first, since a stroke may run leftwards or upwards, and widening a
            // rectangle of negative size would shrink it.
            return QRectF(part.a, part.b)
                .normalized()
                .adjusted(-part.halfWidth, -part.halfWidth, part.halfWidth, part.halfWidth);
        case Kind::Arc: {
            // The ends and every quarter of the circle the arc passes.
            double left = 1e300, top = 1e300, right = -1e300, bottom = -1e300;
            const auto include = [&](double a) {
                const QPointF p = part.a + part.p * QPointF(std::cos(a), std::sin(a));
                left = std::min(left, p.x());
                right = std::max(right, p.x());
                top = std::min(top, p.y());
                bottom = std::max(bottom, p.y());
            };
            include(part.q);
            include(part.q + part.r);
            // The start is brought into 0..360 degrees, so with a span of at most one turn the arc
            // ends before 720 and the eight quarters from 0 to 630 suffice. An arc from 300 over
            // 120 degrees passes 360, so its right edge is that of the full circle.
            const double from = part.q - 2 * kPi * std::floor(part.q / (2 * kPi));
            for (int quarter = 0; quarter < 8; ++quarter) {
                const double a = quarter * kPi / 2;
                if (a >= from && a <= from + part.r)
                    include(a);
            }
            const double h = part.halfWidth;
            return QRectF(QPointF(left - h, top - h), QPointF(right + h, bottom + h));
        }
        case Kind::Taper: {
            const QRectF a(part.a - QPointF(part.p, part.p), part.a + QPointF(part.p, part.p));
            const QRectF b(part.b - QPointF(part.q, part.q), part.b + QPointF(part.q, part.q));
            return a.united(b);
        }
        case Kind::Polyline:
            return part.lines->bounds;
    }
    return {};
}

// A shape without parts is infinitely far from everything, so painting it changes nothing.
double BodyShape::distance(QPointF p) const {
    double d = std::numeric_limits<double>::infinity();
    for (const Part& part : parts_)
        d = std::min(d, partDistance(part, p));
    return d;
}

QRectF BodyShape::bounds() const {
    QRectF r;
    for (const Part& part : parts_)
        r = r.isNull() ? partBounds(part) : r.united(partBounds(part));
    return r;
}

// The radius is b * theta, so each full turn lies `spacing` outside the one before. The line
// begins after one turn, at a radius of `spacing`, because the angle step divides by the radius.
// Points are about two pixels apart, and the line stops at the first one that reaches `length`;
// `along`, which may be null, receives the length really drawn. A length of 0 or less gives no
// points.
std::vector<QPointF> spiralLine(double length, double spacing, double* along) {
    const double b = spacing / (2 * kPi);
    std::vector<QPointF> points;
    double theta = 2 * kPi, done = 0;
    while (done < length) {
        const QPointF p = b * theta * QPointF(std::cos(theta), std::sin(theta));
        if (!points.empty())
            done += QLineF(points.back(), p).length();
        points.push_back(p);
        // Two pixels of arc at the present radius: the angle step shrinks as the spiral widens, so
        // the spacing of the points stays nearly even.
        theta += 2.0 / (b * theta);
    }
    if (along)
        *along = done;
    return points;
}

QImage paperPicture(int width, int height, QImage::Format format, Ground ground,
                    std::uint32_t seed) {
    QImage image(width, height, format);
    const bool light = ground == Ground::Light;
    // The light ground's 236, 231, 219 are also what faintColour starts from; change both
    // together.
    const int base[3] = {light ? 236 : 38, light ? 231 : 40, light ? 219 : 46};
    for (int y = 0; y < height; ++y) {
        // Each row has a generator of its own, so its grain does not depend on how many numbers
        // the rows above have used.
        XorShift grain(seed * 2654435761u + static_cast<std::uint32_t>(y) * 40503u + 17u);
        // A slow wave down the picture and a steady fall of 3 levels from top to bottom; the wave
        // across is added for each pixel.
        const double rowShade = 3.0 * std::cos(y / 290.0) - 3.0 * y / std::max(1, height);
        for (int x = 0; x < width; ++x) {
            const double shade = rowShade + 2.0 * std::sin(x / 340.0);
            // One draw moves all three channels together, as brightness, and a further one for
            // each channel adds a little colour noise.
            const int shared = grain.around(2);
            writePixel(image, x, y, clampByte(base[0] + shade + shared + grain.around(2)),
                       clampByte(base[1] + shade + shared + grain.around(2)),
                       clampByte(base[2] + shade + shared + grain.around(2)));
        }
    }
    return image;
}

QRgb bodyColour(Ground ground) {
    return ground == Ground::Light ? qRgb(62, 44, 34) : qRgb(226, 219, 196);
}

// Pixels well inside take the full colour, those near the outline are blended by how much of them
// is covered, and the others are left alone. A shape partly or wholly outside the picture is
// clipped.
void paintBody(QImage& picture, const BodyShape& shape, QRgb colour, int mottle,
               std::uint32_t seed) {
    const QRectF box = shape.bounds();
    // Two pixels more than the bounds on every side, which takes in the blended edge of 1.5 pixels
    // tested below.
    const int x0 = std::max(0, static_cast<int>(std::floor(box.left())) - 2);
    const int y0 = std::max(0, static_cast<int>(std::floor(box.top())) - 2);
    const int x1 = std::min(picture.width() - 1, static_cast<int>(std::ceil(box.right())) + 2);
    const int y1 = std::min(picture.height() - 1, static_cast<int>(std::ceil(box.bottom())) + 2);
    XorShift random(seed);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const double d = shape.distance(QPointF(x, y));
            if (d > 1.5)
                continue;
            double cover = 1;
            if (d > -1.5) {
                int in = 0;
                // Sixteen samples spread evenly about the pixel's centre, which lies at whole
                // coordinates, from -0.375 to +0.375 each way. With ten of them inside, cover is
                // 0.625, and a body of 62 on paper of 236 gives 88.5 + 38.75, rounded to 127.
                for (int j = 0; j < 4; ++j) {
                    for (int i = 0; i < 4; ++i) {
                        const QPointF s(x - 0.375 + 0.25 * i, y - 0.375 + 0.25 * j);
                        in += shape.distance(s) < 0 ? 1 : 0;
                    }
                }
                if (in == 0)
                    continue;
                cover = in / 16.0;
            }
            const QRgb under = readPixel(picture, x, y);
            // One draw for each painted pixel, alike for the three channels and weighted with the
            // body, so the paper's share of an edge pixel is not mottled. Without mottle no number
            // is drawn.
            const int m = mottle > 0 ? random.around(mottle) : 0;
            const auto mix = [&](int paper, int body) {
                return clampByte(paper * (1 - cover) + (body + m) * cover);
            };
            writePixel(picture, x, y, mix(qRed(under), qRed(colour)),
                       mix(qGreen(under), qGreen(colour)), mix(qBlue(under), qBlue(colour)));
        }
    }
}

namespace {

QPointF towards(QPointF from, double distance, double degrees) {
    return pointAlong(from, distance, degrees);
}

// A random number in [0, 1).
double unit(XorShift& random) {
    // Dropping eight bits leaves 24 of a 32-bit number, so the division by 2^24 reaches at most
    // 16777215/16777216.
    return (random.next() >> 8) / 16777216.0;
}

// Grey levels added to a pixel, in both formats, each channel alike.
void addToPixel(QImage& image, int x, int y, double amount) {
    // Rounded and clamped at every call, so what one effect cuts off at 0 or 255 the next cannot
    // bring back.
    const QRgb p = readPixel(image, x, y);
    writePixel(image, x, y, clampByte(qRed(p) + amount), clampByte(qGreen(p) + amount),
               clampByte(qBlue(p) + amount));
}

}  // namespace

// `length` runs from front to rear without the setae, and `degrees` points to the front. `body` is
// the prosome and urosome alone, while `whole` adds antennae, legs and setae. For a length of 100
// the prosome is 68 long and 24.5 wide, with its centre 34 behind the front.
Copepod copepod(QPointF centre, double length, double degrees, double pixelsPerMm,
                double urosomeShare) {
    Copepod c;
    c.length = length;
    c.front = towards(centre, length / 2, degrees);
    c.rear = towards(centre, -length / 2, degrees);
    const double prosome = 0.68 * length;
    c.prosomeWidth = 0.36 * prosome;
    c.centre = towards(c.front, -prosome / 2, degrees);
    const double urosomeWidth = urosomeShare * c.prosomeWidth;
    c.body = BodyShape::ellipse(c.centre, prosome, c.prosomeWidth, degrees);
    // Half a width short of the rear, because the stroke's round end adds that much again; the
    // body then ends exactly at c.rear.
    const QPointF urosomeEnd = towards(c.rear, urosomeWidth / 2, degrees);
    c.body.add(
        BodyShape::stroke(towards(c.front, -0.8 * prosome, degrees), urosomeEnd, urosomeWidth));
    c.whole = c.body;
    // Never thinner than a third of a pixel, so that at a coarse scale the limbs turn faint but
    // some of the samples in paintBody can still hit them.
    const auto width = [&](double mm) { return std::max(1.0 / 3, mm * pixelsPerMm); };
    // First antennae, from the head nearly across the body, as long as most of the prosome.
    for (int side : {-1, 1}) {
        // Rooted a little off the axis on each side; at 80 degrees from the axis the antennae lean
        // slightly forwards.
        const QPointF root = towards(towards(c.front, -0.1 * prosome, degrees),
                                     side * 0.2 * c.prosomeWidth, degrees + 90);
        c.whole.add(BodyShape::stroke(root, towards(root, 0.8 * prosome, degrees + side * 80),
                                      width(0.02)));
    }
    // Four pairs of legs from under the prosome, reaching a third of its width beyond its side.
    for (int i = 0; i < 4; ++i) {
        // The roots lie 0.32, 0.44, 0.56 and 0.68 of the prosome behind the front. The legs are
        // turned 105 degrees from the front, so they lean slightly backwards.
        const QPointF root = towards(c.front, -(0.32 + 0.12 * i) * prosome, degrees);
        for (int side : {-1, 1})
            c.whole.add(BodyShape::stroke(
                root, towards(root, 0.8 * c.prosomeWidth, degrees + side * 105), width(0.02)));
    }
    // Caudal setae in a fan round the axis, from across the urosome's end (the caudal rami).
    c.setaLength = 0.35 * length;
    for (const auto& [across, spread] :
         {std::pair{-0.35, -25.0}, {-0.12, -8.0}, {0.12, 8.0}, {0.35, 25.0}}) {
        const QPointF root = towards(urosomeEnd, across * urosomeWidth, degrees + 90);
        // The half width leads from the root to the rear end, so about setaLength shows beyond the
        // body.
        c.whole.add(BodyShape::stroke(
            root, towards(root, urosomeWidth / 2 + c.setaLength, degrees + 180 + spread),
            width(0.015)));
    }
    return c;
}

// `length` runs from the front of the head to the rear of the carapace and leaves out the spine.
// For a length of 100, the carapace covers 0 to 88 from the rear and the head, a disc 30 across,
// 70 to 100, so they overlap and the whole is 100 long.
Daphnid daphnid(QPointF centre, double length, double degrees, double spineShare) {
    Daphnid d;
    d.length = length;
    d.centre = centre;
    d.front = towards(centre, length / 2, degrees);
    d.rear = towards(centre, -length / 2, degrees);
    d.whole = BodyShape::ellipse(towards(d.rear, 0.44 * length, degrees), 0.88 * length,
                                 0.5 * length, degrees);
    d.whole.add(BodyShape::ellipse(towards(d.front, -0.15 * length, degrees), 0.3 * length,
                                   0.3 * length, degrees));
    const double spineWidth = std::max(1.5, 0.025 * length);
    const QPointF tip = towards(d.rear, -spineShare * length, degrees);
    // Begins inside the carapace so that no gap opens at its pointed end.
    d.whole.add(BodyShape::stroke(towards(d.rear, 0.1 * length, degrees), tip, spineWidth));
    // The round end reaches half a width beyond the tip and counts as spine. A length of 100 with
    // a share of 0.2 gives 20 + 1.25 = 21.25.
    d.spineLength = spineShare * length + spineWidth / 2;
    return d;
}

void addGrain(QImage& picture, double sigma, std::uint32_t seed) {
    // The sum of four uniform numbers: near enough to a normal distribution for grain.
    const double scale = sigma / std::sqrt(4.0 / 3.0);
    for (int y = 0; y < picture.height(); ++y) {
        XorShift random(seed * 2246822519u + static_cast<std::uint32_t>(y) * 3266489917u + 5u);
        for (int x = 0; x < picture.width(); ++x) {
            double sum = 0;
            for (int i = 0; i < 4; ++i)
                sum += 2 * unit(random) - 1;
            addToPixel(picture, x, y, scale * sum);
        }
    }
}

void addUnevenness(QImage& picture, double amplitude, std::uint32_t seed) {
    // Four products of slow waves across and down, 300 to 1500 pixels long, scaled together to
    // +-amplitude.
    XorShift random(seed);
    constexpr int kWaves = 4;
    // The cosines are tabulated once per column and once per row, so that a pixel costs four
    // multiplications instead of eight cosines.
    std::vector<std::vector<double>> across(kWaves), down(kWaves);
    for (int k = 0; k < kWaves; ++k) {
        const double wx = 2 * 3.14159265358979 / (300 + 1200 * unit(random));
        const double wy = 2 * 3.14159265358979 / (300 + 1200 * unit(random));
        const double px = 6.283 * unit(random), py = 6.283 * unit(random);
        for (int x = 0; x < picture.width(); ++x)
            across[static_cast<std::size_t>(k)].push_back(std::cos(wx * x + px));
        for (int y = 0; y < picture.height(); ++y)
            down[static_cast<std::size_t>(k)].push_back(std::cos(wy * y + py));
    }
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            double v = 0;
            for (std::size_t k = 0; k < kWaves; ++k)
                v += across[k][static_cast<std::size_t>(x)] * down[k][static_cast<std::size_t>(y)];
            // Each product lies within -1..1, so dividing by the number of waves keeps the sum
            // within the amplitude.
            addToPixel(picture, x, y, amplitude * v / kWaves);
        }
    }
}

namespace {

// Compares bounding boxes, not outlines, so a slanting or curved object is kept somewhat farther
// away than `clear` asks.
bool nearAny(const QRectF& r, const std::vector<QRectF>& keepClear, double clear) {
    for (const QRectF& k : keepClear) {
        if (k.adjusted(-clear, -clear, clear, clear).intersects(r))
            return true;
    }
    return false;
}

}  // namespace

void addDust(QImage& picture, int count, const std::vector<QRectF>& keepClear, double clear,
             std::uint32_t seed) {
    XorShift random(seed);
    // A crowded picture may have no room left, so the search ends after 100 tries for each speck
    // wanted, and fewer than `count` may be placed. Specks are not kept clear of each other.
    for (int placed = 0, tries = 0; placed < count && tries < 100 * count; ++tries) {
        const QPointF at(3 + unit(random) * (picture.width() - 6),
                         3 + unit(random) * (picture.height() - 6));
        // From 1 to 4.5 pixels long and at least one pixel wide.
        const double size = 1 + 3.5 * unit(random);
        const BodyShape speck = BodyShape::ellipse(
            at, size, std::max(1.0, size * (0.5 + 0.5 * unit(random))), 360 * unit(random));
        if (nearAny(speck.bounds(), keepClear, clear))
            continue;
        const int level = 40 + static_cast<int>(120 * unit(random));
        paintBody(picture, speck, qRgb(level, level, level), 0);
        ++placed;
    }
}

void addFibres(QImage& picture, int count, const std::vector<QRectF>& keepClear, double clear,
               std::uint32_t seed) {
    XorShift random(seed);
    for (int placed = 0, tries = 0; placed < count && tries < 100 * count; ++tries) {
        const double length = 100 + 300 * unit(random);
        // The divisor is the arc's span in radians, 0.5 to 2, so fibres bend by about 29 to 115
        // degrees whatever their length: 200 pixels with a divisor of 1 give a radius of 200 and
        // 57.3 degrees.
        const double radius = length / (0.5 + 1.5 * unit(random));
        const double span = length / radius * 180 / 3.14159265358979;
        const QPointF centre(unit(random) * picture.width(), unit(random) * picture.height());
        const BodyShape fibre =
            BodyShape::arc(centre, radius, 360 * unit(random), span, 1 + unit(random));
        const QRectF box = fibre.bounds();
        // A fibre has to lie wholly within the picture, as one cut off by the edge would be
        // shorter than drawn. Rejected ones count as tries, as for dust.
        if (!QRectF(picture.rect()).contains(box) || nearAny(box, keepClear, clear))
            continue;
        const int contrast = 20 + static_cast<int>(30 * unit(random));
        paintBody(picture, fibre, faintColour(contrast), 0);
        ++placed;
    }
}

// A Gaussian blur of `area` only, done as one pass across and one down, which gives the same as a
// square kernel with far fewer multiplications. The pixels are copied out first, so no blurred
// value is read as input, and rounding happens once, on writing back.
void blurPicture(QImage& picture, double sigma, const QRect& area) {
    const QRect r = area & picture.rect();
    if (r.isEmpty() || sigma <= 0)
        return;
    // Three sigma hold nearly all of the weight: a sigma of 1.5 gives a radius of 5 and 11
    // weights.
    const int radius = static_cast<int>(std::ceil(3 * sigma));
    std::vector<double> kernel(static_cast<std::size_t>(2 * radius + 1));
    double sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += kernel[static_cast<std::size_t>(i + radius)] =
            std::exp(-i * i / (2 * sigma * sigma));
    // The weights must add up to 1, or an even area would change its brightness.
    for (double& k : kernel)
        k /= sum;
    // From a margin of the kernel's radius around the area, its edges repeated beyond the picture.
    const QRect source = r.adjusted(-radius, -radius, radius, radius);
    const int w = source.width(), h = source.height();
    std::vector<double> channels[3];
    for (auto& c : channels)
        c.resize(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        const int py = std::clamp(source.top() + y, 0, picture.height() - 1);
        for (int x = 0; x < w; ++x) {
            const int px = std::clamp(source.left() + x, 0, picture.width() - 1);
            const QRgb p = readPixel(picture, px, py);
            const std::size_t at = static_cast<std::size_t>(y) * w + x;
            channels[0][at] = qRed(p);
            channels[1][at] = qGreen(p);
            channels[2][at] = qBlue(p);
        }
    }
    std::vector<double> tmp(static_cast<std::size_t>(w) * h);
    for (auto& c : channels) {
        // All rows are blurred across, the margin rows too, because the pass down reads them. The
        // outer columns are left out, as nothing reads them later.
        for (int y = 0; y < h; ++y) {
            for (int x = radius; x < w - radius; ++x) {
                double v = 0;
                for (int i = -radius; i <= radius; ++i)
                    v += kernel[static_cast<std::size_t>(i + radius)] *
                         c[static_cast<std::size_t>(y) * w + x + i];
                tmp[static_cast<std::size_t>(y) * w + x] = v;
            }
        }
        for (int y = radius; y < h - radius; ++y) {
            for (int x = radius; x < w - radius; ++x) {
                double v = 0;
                for (int i = -radius; i <= radius; ++i)
                    v += kernel[static_cast<std::size_t>(i + radius)] *
                         tmp[static_cast<std::size_t>(y + i) * w + x];
                // May overwrite the channel, since this pass reads only tmp.
                c[static_cast<std::size_t>(y) * w + x] = v;
            }
        }
    }
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const std::size_t at =
                static_cast<std::size_t>(y - source.top()) * w + (x - source.left());
            writePixel(picture, x, y, clampByte(channels[0][at]), clampByte(channels[1][at]),
                       clampByte(channels[2][at]));
        }
    }
}

void darkenOutsideCircle(QImage& picture, QPointF centre, double radius, int level) {
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            // A ramp one pixel wide about the circle softens its edge. With a radius of 100, a
            // pixel 99.5 from the centre keeps its value, one at 100 is mixed half and half, and
            // one at 100.5 takes `level`.
            const double outside =
                std::clamp(std::hypot(x - centre.x(), y - centre.y()) - radius + 0.5, 0.0, 1.0);
            if (outside <= 0)
                continue;
            const QRgb p = readPixel(picture, x, y);
            const auto mix = [&](int v) { return clampByte(v * (1 - outside) + level * outside); };
            writePixel(picture, x, y, mix(qRed(p)), mix(qGreen(p)), mix(qBlue(p)));
        }
    }
}

// The light paper's base colour made darker alike in all channels, so it suits that ground only: a
// contrast of 20 gives 216, 211, 199.
QRgb faintColour(int contrast) {
    return qRgb(clampByte(236 - contrast), clampByte(231 - contrast), clampByte(219 - contrast));
}

// Slides `moving` along `direction` until it lies `overlap` deep in `fixed` and returns the offset
// just before that. `direction` should have length 1, so that steps and `furthest` are in pixels.
// The search starts from the unmoved position, which is taken as apart and not tested.
QPointF touchingOffset(const BodyShape& fixed, const BodyShape& moving, QPointF direction,
                       double overlap, double furthest) {
    // Points of `moving` half a pixel apart; how deep the deepest of them lies inside `fixed`.
    std::vector<QPointF> inside;
    const QRectF box = moving.bounds();
    for (double y = box.top(); y <= box.bottom(); y += 0.5)
        for (double x = box.left(); x <= box.right(); x += 0.5)
            if (moving.distance(QPointF(x, y)) <= 0)
                inside.emplace_back(x, y);
    const auto depth = [&](double t) {
        // Stays hugely negative when no sample point lies inside `moving`, so that an empty shape
        // never counts as touching.
        double deepest = -1e300;
        for (const QPointF& p : inside)
            deepest = std::max(deepest, -fixed.distance(p + t * direction));
        return deepest;
    };
    // The first step of two pixels at which they overlap, then halves of it.
    double apart = 0, into = -1;
    for (double t = 2; t <= furthest; t += 2) {
        if (depth(t) >= overlap) {
            into = t;
            break;
        }
        apart = t;
    }
    // No contact on the way: the full distance is returned.
    if (into < 0)
        return furthest * direction;
    // `into` stays a position that overlaps enough, `apart` the nearer one that does not. The
    // bracket of two pixels needs 11 halvings to fall below 0.001; the limit of 30 only guards the
    // loop.
    for (int i = 0; i < 30 && into - apart > 1e-3; ++i) {
        const double t = (apart + into) / 2;
        (depth(t) < overlap ? apart : into) = t;
    }
    return apart * direction;
}
