#pragma once
// Pictures of bodies of known geometry on a paper-like ground, their edges antialiased as a
// scanner's are: ellipses, rectangles, worms bent along arcs, thin legs. For the Auto Length tests
// and its benchmark, which take the expected lengths from the geometry.
//
// Coordinates are those of the pixels' centres: pixel (x, y) covers x - 0.5 to x + 0.5.

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QRgb>
#include <cstdint>
#include <vector>

// A shape made of simple parts, by its signed distance (negative inside): exact for rectangles,
// strokes and arcs, close to the outline for ellipses.
class BodyShape {
public:
    // `length` along the axis at `degrees` (clockwise from the x axis, y pointing down),
    // `width` across it.
    static BodyShape ellipse(QPointF centre, double length, double width, double degrees);
    static BodyShape rectangle(QPointF centre, double length, double width, double degrees);
    // A straight stroke `width` wide with round ends (a leg, an antenna): the points within
    // width / 2 of the segment.
    static BodyShape stroke(QPointF from, QPointF to, double width);
    // A stroke with round ends along the circle of `radius` round `centre` from `fromDegrees`
    // through `spanDegrees` (negative: the other way round): a worm. Its centre line is
    // radius * span long, and each round end adds width / 2.
    static BodyShape arc(QPointF centre, double radius, double fromDegrees, double spanDegrees,
                         double width);

    // This shape and `other`.
    BodyShape& add(const BodyShape& other);
    // The same shape moved by `offset`.
    BodyShape translated(QPointF offset) const;

    double distance(QPointF p) const;
    QRectF bounds() const;

private:
    enum class Kind { Ellipse, Rectangle, Stroke, Arc };
    struct Part {
        Kind kind;
        QPointF a, b;                // centre (and, for a stroke, its other end)
        double p = 0, q = 0, r = 0;  // half length and half width; radius, start and span
        double cosA = 1, sinA = 0;   // the axis
        double halfWidth = 0;
    };
    static double partDistance(const Part& part, QPointF p);
    static QRectF partBounds(const Part& part);
    std::vector<Part> parts_;
};

enum class Ground { Light, Dark };

// A sheet of `width` x `height` in `format` (RGB888 or RGB32): paper of an even tone with a slow
// shading and the grain of each channel, light or dark. The same for the same seed.
QImage paperPicture(int width, int height, QImage::Format format, Ground ground,
                    std::uint32_t seed = 1);

// The body colour that stands out from a ground: dark brown on light paper, a pale one on dark.
QRgb bodyColour(Ground ground);

// Draws `shape` in `colour` with a mottle of +-`mottle` on `picture`: each pixel takes the share
// of it that the shape covers (4 x 4 samples along the outline).
void paintBody(QImage& picture, const BodyShape& shape, QRgb colour, int mottle = 8,
               std::uint32_t seed = 7);
