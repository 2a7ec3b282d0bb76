#pragma once
// Pictures of bodies of known geometry on a paper-like ground, their edges antialiased as a
// scanner's are: ellipses, rectangles, worms bent along arcs, thin legs, tapering bodies, long
// lines, copepods; and what real sheets add: grain, uneven paper, dust, fibres, blur, dark
// panels and a dish. For the Auto Length tests and its benchmark, which take the expected lengths
// from the geometry.
//
// Coordinates are those of the pixels' centres: pixel (x, y) covers x - 0.5 to x + 0.5.

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QRgb>
#include <cstdint>
#include <memory>
#include <vector>

// The point `distance` from `from` towards `degrees` (clockwise from the x axis, y pointing down).
QPointF pointAlong(QPointF from, double distance, double degrees);

// The centre line of a thread wound as an Archimedean spiral round (0, 0), its turns `spacing`
// apart, from its first full turn out until it is `length` long: points about a pixel apart.
// `along` (if given) gets the line's exact length.
std::vector<QPointF> spiralLine(double length, double spacing, double* along = nullptr);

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
    // A body tapering from `fromWidth` at `from` to `toWidth` at `to`, round at both ends: the
    // points within the discs at the ends and the tangent lines joining them (a larva, a tail).
    static BodyShape taper(QPointF from, QPointF to, double fromWidth, double toWidth);
    // A stroke `width` wide with round ends along the polyline through `points` (a spiral, a
    // serpentine line of hundreds of thousands of pixels). Its distance is exact within
    // kPolylineReach of the line and at least that beyond.
    static BodyShape polyline(std::vector<QPointF> points, double width);
    static constexpr double kPolylineReach = 3;

    // This shape and `other`.
    BodyShape& add(const BodyShape& other);
    // The same shape moved by `offset`.
    BodyShape translated(QPointF offset) const;

    double distance(QPointF p) const;
    QRectF bounds() const;

private:
    enum class Kind { Ellipse, Rectangle, Stroke, Arc, Taper, Polyline };
    struct Lines;  // a polyline's segments and where they lie
    struct Part {
        Kind kind = Kind::Ellipse;
        QPointF a{}, b{};            // centre (and, for a stroke, its other end)
        double p = 0, q = 0, r = 0;  // half length and half width; radius, start and span
        double cosA = 1, sinA = 0;   // the axis
        double halfWidth = 0;
        std::shared_ptr<const Lines> lines{};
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

// A copepod of `length` (prosome and urosome, head to the end of the urosome) lying with its head
// towards `degrees`, its length's middle at `centre`: the prosome an ellipse 0.68 of the length
// and 0.36 of that wide, the urosome a stroke `urosomeShare` of the prosome's width that leaves
// its rear, two first antennae from the head nearly across the body, four pairs of legs, and
// four caudal setae in a fan round the axis from across the urosome's end. Appendages are as wide
// as they are on the animal (antennae and legs 0.02 mm, setae 0.015 mm) at `pixelsPerMm`, at least
// a third of a pixel.
struct Copepod {
    BodyShape body;   // prosome and urosome: what its length runs along
    BodyShape whole;  // the body with its antennae, legs and setae
    double length = 0;
    QPointF front, rear;  // the ends of its length
    QPointF centre;       // the middle of the prosome
    double prosomeWidth = 0;
    double setaLength = 0;  // how far the setae reach beyond the urosome's end
};
Copepod copepod(QPointF centre, double length, double degrees, double pixelsPerMm,
                double urosomeShare = 0.4);

// A daphnid of `length` (head and carapace, without its tail spine) with its head towards
// `degrees`: an ellipse carapace, a smaller round head that it reaches into, and the tail spine
// (thin, `spineShare` of the length) along the axis from the carapace's rear.
struct Daphnid {
    BodyShape whole;
    double length = 0;       // head to the carapace's rear
    double spineLength = 0;  // beyond the carapace's rear
    QPointF front, rear;     // the ends of its length; the spine's tip lies beyond `rear`
    QPointF centre;
};
Daphnid daphnid(QPointF centre, double length, double degrees, double spineShare = 0.3);

// How far `moving` has to go from where it lies along `direction` (a unit vector) for it to reach
// into `fixed` by `overlap` pixels: the offset that makes two bodies touch, where they first
// touch on the way. `moving` must lie apart from `fixed` at first; `furthest` along when it never
// reaches it.
QPointF touchingOffset(const BodyShape& fixed, const BodyShape& moving, QPointF direction,
                       double overlap = 0.5, double furthest = 2000);

// What real sheets add to the paper, each drawn the same for the same seed.
// Grain of `sigma` grey levels in every pixel (shared by the channels, as a scanner's sensor
// noise mostly is).
void addGrain(QImage& picture, double sigma, std::uint32_t seed = 11);
// Uneven paper: blotches of up to +-`amplitude` grey levels, hundreds of pixels across.
void addUnevenness(QImage& picture, double amplitude, std::uint32_t seed = 12);
// `count` specks of dust, each smaller than 6 x 6 pixels, none within `clear` of the rectangles
// in `keepClear` (the bodies).
void addDust(QImage& picture, int count, const std::vector<QRectF>& keepClear, double clear = 8,
             std::uint32_t seed = 13);
// `count` fibres: faint curved strands a pixel or two wide and 100 to 400 pixels long, none
// within `clear` of the rectangles in `keepClear`.
void addFibres(QImage& picture, int count, const std::vector<QRectF>& keepClear, double clear = 12,
               std::uint32_t seed = 14);
// A Gaussian blur of `sigma` pixels over `area` (clipped), as a scanner out of focus gives it.
void blurPicture(QImage& picture, double sigma, const QRect& area);
// Everything outside the circle of `radius` round `centre` darkened to `level` (grey), its edge
// antialiased: a round dish photographed on a dark ground.
void darkenOutsideCircle(QImage& picture, QPointF centre, double radius, int level);
// A colour `contrast` grey levels darker than the paper of `ground` Light (a faint body).
QRgb faintColour(int contrast);
