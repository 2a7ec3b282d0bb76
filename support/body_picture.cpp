#include "support/body_picture.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "support/xorshift.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

double radians(double degrees) {
    return degrees * kPi / 180;
}

int clampByte(double v) {
    return std::clamp(static_cast<int>(std::lround(v)), 0, 255);
}

double segmentDistance(QPointF p, QPointF a, QPointF b) {
    const QPointF ab = b - a, ap = p - a;
    const double length2 = QPointF::dotProduct(ab, ab);
    const double t =
        length2 > 0 ? std::clamp(QPointF::dotProduct(ap, ab) / length2, 0.0, 1.0) : 0.0;
    const QPointF nearest = a + t * ab;
    return std::hypot(p.x() - nearest.x(), p.y() - nearest.y());
}

QRgb readPixel(const QImage& image, int x, int y) {
    if (image.format() == QImage::Format_RGB888) {
        const uchar* p = image.constScanLine(y) + 3 * x;
        return qRgb(p[0], p[1], p[2]);
    }
    return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
}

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

BodyShape BodyShape::ellipse(QPointF centre, double length, double width, double degrees) {
    BodyShape s;
    Part part{Kind::Ellipse, centre, centre, length / 2, width / 2};
    part.cosA = std::cos(radians(degrees));
    part.sinA = std::sin(radians(degrees));
    s.parts_.push_back(part);
    return s;
}

BodyShape BodyShape::rectangle(QPointF centre, double length, double width, double degrees) {
    BodyShape s = ellipse(centre, length, width, degrees);
    s.parts_.back().kind = Kind::Rectangle;
    return s;
}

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

BodyShape& BodyShape::add(const BodyShape& other) {
    parts_.insert(parts_.end(), other.parts_.begin(), other.parts_.end());
    return *this;
}

BodyShape BodyShape::translated(QPointF offset) const {
    BodyShape moved = *this;
    for (Part& part : moved.parts_) {
        part.a += offset;
        part.b += offset;
    }
    return moved;
}

double BodyShape::partDistance(const Part& part, QPointF p) {
    const QPointF d = p - part.a;
    switch (part.kind) {
        case Kind::Ellipse: {
            const double u = d.x() * part.cosA + d.y() * part.sinA;
            const double v = -d.x() * part.sinA + d.y() * part.cosA;
            const double f = u * u / (part.p * part.p) + v * v / (part.q * part.q) - 1;
            const double gu = 2 * u / (part.p * part.p), gv = 2 * v / (part.q * part.q);
            const double g = std::hypot(gu, gv);
            if (g < 1e-12)
                return -part.q;
            return f / g;
        }
        case Kind::Rectangle: {
            const double u = std::abs(d.x() * part.cosA + d.y() * part.sinA) - part.p;
            const double v = std::abs(-d.x() * part.sinA + d.y() * part.cosA) - part.q;
            return std::hypot(std::max(u, 0.0), std::max(v, 0.0)) + std::min(std::max(u, v), 0.0);
        }
        case Kind::Stroke:
            return segmentDistance(p, part.a, part.b) - part.halfWidth;
        case Kind::Arc: {
            double angle = std::atan2(d.y(), d.x()) - part.q;
            angle -= 2 * kPi * std::floor(angle / (2 * kPi));
            if (angle <= part.r)
                return std::abs(std::hypot(d.x(), d.y()) - part.p) - part.halfWidth;
            const auto endAt = [&](double a) {
                return part.a + part.p * QPointF(std::cos(a), std::sin(a));
            };
            const QPointF e0 = endAt(part.q), e1 = endAt(part.q + part.r);
            return std::min(std::hypot(p.x() - e0.x(), p.y() - e0.y()),
                            std::hypot(p.x() - e1.x(), p.y() - e1.y())) -
                   part.halfWidth;
        }
    }
    return std::numeric_limits<double>::infinity();
}

QRectF BodyShape::partBounds(const Part& part) {
    switch (part.kind) {
        case Kind::Ellipse: {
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
            const double from = part.q - 2 * kPi * std::floor(part.q / (2 * kPi));
            for (int quarter = 0; quarter < 8; ++quarter) {
                const double a = quarter * kPi / 2;
                if (a >= from && a <= from + part.r)
                    include(a);
            }
            const double h = part.halfWidth;
            return QRectF(QPointF(left - h, top - h), QPointF(right + h, bottom + h));
        }
    }
    return {};
}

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

QImage paperPicture(int width, int height, QImage::Format format, Ground ground,
                    std::uint32_t seed) {
    QImage image(width, height, format);
    const bool light = ground == Ground::Light;
    const int base[3] = {light ? 236 : 38, light ? 231 : 40, light ? 219 : 46};
    for (int y = 0; y < height; ++y) {
        XorShift grain(seed * 2654435761u + static_cast<std::uint32_t>(y) * 40503u + 17u);
        const double rowShade = 3.0 * std::cos(y / 290.0) - 3.0 * y / std::max(1, height);
        for (int x = 0; x < width; ++x) {
            const double shade = rowShade + 2.0 * std::sin(x / 340.0);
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

void paintBody(QImage& picture, const BodyShape& shape, QRgb colour, int mottle,
               std::uint32_t seed) {
    const QRectF box = shape.bounds();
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
            const int m = mottle > 0 ? random.around(mottle) : 0;
            const auto mix = [&](int paper, int body) {
                return clampByte(paper * (1 - cover) + (body + m) * cover);
            };
            writePixel(picture, x, y, mix(qRed(under), qRed(colour)),
                       mix(qGreen(under), qGreen(colour)), mix(qBlue(under), qBlue(colour)));
        }
    }
}
