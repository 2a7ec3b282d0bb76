/*
 * Builds the pictures that the Auto Length tests measure, together with the true length, press
 * point, middle and tolerance of the animals in them. A sheet first works out its geometry from
 * shapes and then paints those same shapes, so the recorded numbers and the pixels agree only
 * while both come from the same placed shape. Animals that must touch are placed at a distance,
 * brought into contact with touchingOffset, and built again at their final place. Painting then
 * goes from paper to bodies to blur to grain, and that order matters. The noise steps take their
 * seeds from one base number per sheet.
 */
#include "tests/autolength/real_sheets.h"

#include <QLineF>
#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Bodies are painted in the order of their vector, so a gut follows the body it lies in and a dark
// panel comes before the animals. Faint bodies are given a mottle of 2 or 3 in place of 8.
struct Painted {
    BodyShape shape;
    QRgb colour;
    int mottle = 8;
};

// Paper with its grain, tone, dust and fibres, the bodies painted on it, the bodies blurred by
// `blur` (sigma, pixels) where they lie, and the scanner's grain over everything.
QImage scannedSheet(QSize size, const std::vector<Painted>& bodies, double blur = 0,
                    std::uint32_t seed = 1, double grain = 2.0) {
    // The boxes serve twice: the paper keeps its dust and fibres out of them, and the blur is
    // confined to their surroundings.
    std::vector<QRectF> clear;
    for (const Painted& b : bodies)
        clear.push_back(b.shape.bounds());
    // The paper uses seed, seed + 1, + 2 and + 4, the grain + 3 and the bodies + 7. Keep the
    // offsets distinct, or two kinds of noise would start from the same seed.
    QImage picture = scannedPaper(size.width(), size.height(), clear, seed);
    for (const Painted& b : bodies)
        paintBody(picture, b.shape, b.colour, b.mottle, seed + 7);
    // A Gaussian has practically faded out at four sigma, so the margin takes in the whole soft
    // edge: 22 pixels for a blur of 5. Boxes are blurred one after another, so where two grown
    // boxes overlap the paper would be blurred twice; copepodSheet, which passes a blur, has a
    // single body.
    if (blur > 0) {
        const int margin = static_cast<int>(std::ceil(4 * blur)) + 2;
        for (const QRectF& r : clear)
            blurPicture(picture, blur,
                        r.toAlignedRect().adjusted(-margin, -margin, margin, margin));
    }
    // Added after the blur, which would otherwise smooth the grain along with the bodies.
    addGrain(picture, grain, seed + 3);
    return picture;
}

// The tolerance is a share of the length plus 2 pixels, so that short animals keep some room for
// rounding: 220 pixels at 0.03 gives 8.6. `ends` stays empty, and the tests then compare no ends.
Animal animal(std::string name, QPointF press, double length, double share, QPointF middle) {
    return {std::move(name), press.toPoint(), length, share * length + 2, middle};
}

// Filling in both ends makes the tests also check where the midline stops, within the same
// tolerance as the length.
Animal copepodAnimal(std::string name, const Copepod& c) {
    Animal a = animal(std::move(name), c.centre, c.length, 0.05, c.centre);
    a.ends = {c.front, c.rear};
    return a;
}

// A worm: a stroke with round ends along an arc; its length the centre line and its width.
struct Worm {
    BodyShape shape;
    double length = 0;
    QPointF middle;
};

// The two round ends add half a width each, hence the centre line plus one width. The span may be
// negative: its absolute value goes into the length, its sign into the middle.
Worm worm(QPointF centre, double radius, double fromDegrees, double spanDegrees, double width) {
    return {BodyShape::arc(centre, radius, fromDegrees, spanDegrees, width),
            radius * std::abs(spanDegrees) * kPi / 180 + width,
            pointAlong(centre, radius, fromDegrees + spanDegrees / 2)};
}

// A worm of `length` bent along `spanDegrees` of a circle, its middle at `middle`, bending round
// a centre towards `inwards`.
Worm wormOfLength(QPointF middle, double length, double width, double spanDegrees, double inwards) {
    // The reverse of the length in worm(): a length of 300, width 26 and span of 100 degrees give
    // 274 / 1.745, a radius of about 157. The length must exceed the width and the span must not
    // be zero.
    const double radius = (length - width) / (spanDegrees * kPi / 180);
    const QPointF centre = pointAlong(middle, radius, inwards);
    // Seen from the centre, the middle lies opposite to `inwards`, and the arc starts half a span
    // before it. With `inwards` 90 and a span of 100 it runs from 220 to 320 degrees, with its
    // middle at 270.
    return worm(centre, radius, inwards + 180 - spanDegrees / 2, spanDegrees, width);
}

QSize around(const QRectF& box, double margin);

// A scanned sheet with `bodies` on it in the light ground's body colour, 200 pixels of paper
// beyond them to the right and below.
QImage sheetWith(const std::vector<BodyShape>& bodies) {
    // Nothing is moved here. The picture starts at (0, 0), so callers must already have placed the
    // bodies with enough paper to their left and above.
    QRectF box;
    std::vector<Painted> painted;
    for (const BodyShape& b : bodies) {
        box = box.isNull() ? b.bounds() : box.united(b.bounds());
        painted.push_back({b, bodyColour(Ground::Light)});
    }
    return scannedSheet(around(box, 200), painted);
}

// Looks only at the right and bottom edges, rounding up so the margin is never cut short: a right
// edge at 740.3 with a margin of 200 gives a width of 941.
QSize around(const QRectF& box, double margin) {
    return {static_cast<int>(std::ceil(box.right() + margin)),
            static_cast<int>(std::ceil(box.bottom() + margin))};
}

// Moves every shape so that their common box starts at (margin, margin).
QPointF shiftFor(const std::vector<BodyShape*>& shapes, double margin) {
    // Only the offset is returned and the shapes stay where they are. Callers build their animals
    // again with it, so that centre, front and rear move along with the shape. A common box
    // starting at (-120, -35) with a margin of 200 gives (320, 235).
    QRectF box;
    for (const BodyShape* s : shapes)
        box = box.isNull() ? s->bounds() : box.united(s->bounds());
    return QPointF(margin, margin) - box.topLeft();
}

}  // namespace

// Dust and fibres grow with the area, with at least 4 and 1 of them on small pictures: 1000 x 650
// gets 10 specks and 1 fibre, 2400 x 1600 gets 64 and 6. Seed + 3 is passed over because
// scannedSheet uses it for the grain.
QImage scannedPaper(int width, int height, const std::vector<QRectF>& keepClear,
                    std::uint32_t seed) {
    QImage picture = paperPicture(width, height, QImage::Format_RGB888, Ground::Light, seed);
    addUnevenness(picture, 8, seed + 1);
    addDust(picture, std::max(4, width * height / 60000), keepClear, 10, seed + 2);
    addFibres(picture, std::max(1, width * height / 600000), keepClear, 14, seed + 4);
    return picture;
}

// The copepod is built twice: at the origin to learn its extent, which depends on the direction it
// lies in, then at its final place. The margin is at least 150 pixels and otherwise 1.2 times the
// longer side of its box, so there is plenty of plain paper around the animal.
RealSheet copepodSheet(const CopepodCase& c) {
    const double length = c.mm * c.pixelsPerMm;
    Copepod animal = copepod({0, 0}, length, c.degrees, c.pixelsPerMm, c.urosomeShare);
    const QRectF box = animal.whole.bounds();
    const double margin = std::max(150.0, 1.2 * std::max(box.width(), box.height()));
    const QPointF shift = QPointF(margin, margin) - box.topLeft();
    animal = copepod(shift, length, c.degrees, c.pixelsPerMm, c.urosomeShare);
    RealSheet sheet;
    sheet.name = "copepod";
    sheet.picture = scannedSheet(around(animal.whole.bounds(), margin),
                                 {{animal.whole, bodyColour(Ground::Light)}}, c.blur);
    // The tolerance is tighter than in copepodAnimal, 3 % instead of 5 %, as nothing touches this
    // animal. For 2 mm at 2400 dpi, about 189 pixels, it comes to 7.7 pixels.
    sheet.animals.push_back({"copepod",
                             animal.centre.toPoint(),
                             length,
                             0.03 * length + 2,
                             animal.centre,
                             {animal.front, animal.rear}});
    return sheet;
}

RealSheet sideBySidePair() {
    const double ppm = kPixelsPerMmAt2400Dpi;
    const double length = 1.6 * ppm;
    Copepod a = copepod({0, 0}, length, 0, ppm);
    // The other one above it and a little ahead, brought down until an appendage touches.
    Copepod b = copepod({0.15 * length, -3 * length}, length, 0, ppm);
    // The whole shapes are brought together here, so the first contact may be a leg or an antenna.
    // y grows downwards, so (0, 1) lowers the upper animal.
    const QPointF offset = touchingOffset(a.whole, b.whole, {0, 1});
    b = copepod(QPointF(0.15 * length, -3 * length) + offset, length, 0, ppm);
    // Taken once the upper animal is in contact, so the box is that of the final pair. Adding one
    // shift to both keeps the contact.
    const QPointF shift = shiftFor({&a.whole, &b.whole}, 200);
    a = copepod(QPointF(0, 0) + shift, length, 0, ppm);
    b = copepod(QPointF(0.15 * length, -3 * length) + offset + shift, length, 0, ppm);
    RealSheet sheet{"side by side", {}, {copepodAnimal("lower", a), copepodAnimal("upper", b)}};
    sheet.picture = sheetWith({a.whole, b.whole});
    return sheet;
}

RealSheet flankToFlankPair() {
    const double ppm = kPixelsPerMmAt2400Dpi;
    const double length = 1.6 * ppm;
    Copepod a = copepod({0, 0}, length, 0, ppm);
    // Head to tail, 10 degrees apart, brought down until the bodies touch; the antennae of each
    // lie over the other.
    const QPointF start(0.1 * length, -2 * length);
    Copepod b = copepod(start, length, 190, ppm);
    // Contact is sought between the bodies alone, and the offset is then applied to the whole
    // animals, so appendages do not hold them apart.
    const QPointF offset = touchingOffset(a.body, b.body, {0, 1});
    const QPointF shift = shiftFor({&a.whole, &b.whole}, 200) + QPointF(0, 0);
    a = copepod(shift, length, 0, ppm);
    b = copepod(start + offset + shift, length, 190, ppm);
    RealSheet sheet{"flank to flank", {}, {copepodAnimal("lower", a), copepodAnimal("upper", b)}};
    sheet.picture = sheetWith({a.whole, b.whole});
    return sheet;
}

namespace {

// Copepods in a row, each one's head against the end of the next one's urosome: lengths in mm
// and directions, from the first (rearmost) on.
RealSheet chain(const char* name, const std::vector<double>& mm,
                const std::vector<double>& degrees) {
    // `mm` and `degrees` must be equally long, as both are read with the same index. Each animal
    // is placed against the one before it, so the order of the lists is the order of the chain.
    const double ppm = kPixelsPerMmAt2400Dpi;
    std::vector<Copepod> animals;
    std::vector<QPointF> centres;
    for (std::size_t i = 0; i < mm.size(); ++i) {
        const double length = mm[i] * ppm;
        QPointF centre(0, 0);
        if (i > 0) {
            // Ahead of the previous one's head, then brought back until the bodies touch.
            const Copepod& previous = animals.back();
            // The small sideways step of 0.04 of the length keeps the animals from lying exactly
            // on one line.
            centre =
                pointAlong(previous.front, 1.5 * length, degrees[i]) + QPointF(0, 0.04 * length);
            const Copepod away = copepod(centre, length, degrees[i], ppm);
            // A unit vector from the new animal's rear to the previous head: the direction in
            // which it is moved back. Using the bodies below lets the urosome's end itself reach
            // the head.
            const QPointF back =
                QPointF(previous.front - away.rear) / QLineF(previous.front, away.rear).length();
            centre += touchingOffset(previous.body, away.body, back);
        }
        // Kept without the shift, which is known only once the last animal is in place.
        centres.push_back(centre);
        animals.push_back(copepod(centre, length, degrees[i], ppm));
    }
    // The pointers go into `animals`, so they are taken only after its last push_back; growing the
    // vector would leave them dangling.
    std::vector<BodyShape*> shapes;
    for (Copepod& c : animals)
        shapes.push_back(&c.whole);
    const QPointF shift = shiftFor(shapes, 200);
    RealSheet sheet{name, {}, {}};
    std::vector<BodyShape> bodies;
    for (std::size_t i = 0; i < mm.size(); ++i) {
        animals[i] = copepod(centres[i] + shift, mm[i] * ppm, degrees[i], ppm);
        bodies.push_back(animals[i].whole);
        sheet.animals.push_back(copepodAnimal("copepod " + std::to_string(i + 1), animals[i]));
    }
    sheet.picture = sheetWith(bodies);
    return sheet;
}

}  // namespace

RealSheet endToEndPair() {
    return chain("end to end", {1.2, 1.3}, {0, 5});
}

RealSheet chainOfThree() {
    return chain("chain of three", {1.0, 1.1, 1.2}, {0, 8, -6});
}

RealSheet copepodOnWorm() {
    const double ppm = kPixelsPerMmAt2400Dpi;
    // Placed directly in picture coordinates, so no shift follows: the worm is about 756 pixels
    // long and its left end stays more than 200 pixels from the edge. It bends round a centre
    // below it, on the side the copepod comes from.
    Worm w = wormOfLength({600, 400}, 8 * ppm, 0.35 * ppm, 40, 90);
    // Head first towards the worm's flank, from below.
    const double length = 1.8 * ppm;
    const QPointF start(620, 400 + 3 * length);
    const Copepod away = copepod(start, length, -90, ppm);
    // The body, not the whole shape, is moved up, so the head meets the flank even if antennae
    // reach the worm earlier.
    const QPointF centre = start + touchingOffset(w.shape, away.body, {0, -1});
    const Copepod c = copepod(centre, length, -90, ppm);
    RealSheet sheet{"copepod on a worm", {}, {}};
    sheet.animals.push_back(animal("worm", w.middle, w.length, 0.05, w.middle));
    sheet.animals.push_back(copepodAnimal("copepod", c));
    sheet.picture = sheetWith({w.shape, c.whole});
    return sheet;
}

RealSheet crossingWorms() {
    const double ppm = kPixelsPerMmAt2400Dpi;
    // Both middles lie on the same point, and the bending directions 60 and 150 put the worms at
    // right angles there.
    const Worm a = wormOfLength({600, 500}, 10 * ppm, 0.4 * ppm, 30, 60);
    const Worm b = wormOfLength({600, 500}, 9 * ppm, 0.4 * ppm, 25, 150);
    RealSheet sheet{"crossing worms", {}, {}};
    // Pressed 60 pixels from the crossing along the worm's own direction, which is at right angles
    // to its bend. The worm curves away by only about 1 pixel over that stretch and is some 19
    // pixels wide to either side, so the press lies on this worm alone.
    sheet.animals.push_back(
        animal("worm 10 mm", pointAlong(a.middle, 60, 150), a.length, 0.05, a.middle));
    sheet.animals.push_back(
        animal("worm 9 mm", pointAlong(b.middle, 60, 60), b.length, 0.05, b.middle));
    sheet.picture = sheetWith({a.shape, b.shape});
    return sheet;
}

RealSheet faintSheet() {
    RealSheet sheet{"faint", {}, {}};
    const BodyShape e = BodyShape::ellipse({300, 300}, 220, 60, 20);
    const Worm w = wormOfLength({800, 300}, 300, 26, 100, 90);
    const BodyShape legs = [] {
        BodyShape s = BodyShape::ellipse({1300, 400}, 180, 54, -30);
        for (int i = 0; i < 3; ++i) {
            // Three pairs of legs, rooted on the axis at -45, 0 and 45 pixels from the centre. A
            // leg is 55 long and the body's half width is 27, so about half of the middle pair
            // shows. The recorded length stays the ellipse's 180.
            const QPointF root = pointAlong({1300, 400}, (i - 1) * 45.0, -30);
            for (int side : {-1, 1})
                s.add(BodyShape::stroke(root, pointAlong(root, 55, -30 + side * 100), 3));
        }
        return s;
    }();
    sheet.animals = {animal("contrast 20 ellipse", {300, 300}, 220, 0.03, {300, 300}),
                     animal("contrast 25 worm", w.middle, w.length, 0.03, w.middle),
                     animal("contrast 30 with legs", {1300, 400}, 180, 0.03, {1300, 400})};
    sheet.picture = scannedSheet(
        {1600, 800},
        {{e, faintColour(20), 3}, {w.shape, faintColour(25), 3}, {legs, faintColour(30), 3}}, 0, 21,
        3.5);
    return sheet;
}

RealSheet translucentSheet() {
    RealSheet sheet{"translucent", {}, {}};
    const BodyShape body = BodyShape::ellipse({350, 300}, 300, 90, 15);
    // The gut is 160 long inside a body of 300, and the press falls on it. The recorded length and
    // middle are the body's, so measuring only the gut misses the tolerance of 11 pixels by far.
    const BodyShape gut = BodyShape::ellipse(pointAlong({350, 300}, -20, 15), 160, 24, 15);
    const Worm w = wormOfLength({950, 320}, 420, 44, 80, 90);
    // The worm's gut: a stroke along the middle of its centre line.
    const double radius = (420 - 44) / (80 * kPi / 180);
    // Shares the worm's centre and radius, and 245 to 295 degrees is centred on the worm's middle
    // at 270. That makes the gut 235 + 12 = 247 pixels long in a worm of 420.
    const BodyShape wormGut =
        BodyShape::arc(pointAlong(w.middle, radius, 90), radius, 270 - 25, 50, 12);
    sheet.animals = {
        animal("translucent ellipse", pointAlong({350, 300}, -20, 15), 300, 0.03, {350, 300}),
        animal("translucent worm", w.middle, w.length, 0.03, w.middle)};
    sheet.picture = scannedSheet({1300, 650},
                                 {{body, faintColour(12), 2},
                                  {gut, bodyColour(Ground::Light)},
                                  {w.shape, faintColour(12), 2},
                                  {wormGut, bodyColour(Ground::Light)}},
                                 0, 31, 2.0);
    return sheet;
}

namespace {

// Animals for the paper part of a sheet that starts at x = `left`: an ellipse close to the
// panel's edge, a worm, a copepod at 1200 dpi and a body with legs.
std::vector<Painted> paperAnimals(double left, double width, std::vector<Animal>& animals) {
    // Appends the records to `animals` but returns the bodies unpainted, so the caller can put a
    // panel beneath them or shade the paper first. Across the sheet the positions follow `width`,
    // except the ellipse, which stays 90 pixels from `left` and so leaves about 64 pixels of paper
    // beside the edge. The heights are fixed and reach beyond y = 1150.
    const double ppm = kPixelsPerMmAt2400Dpi;
    const double x0 = left + 90;
    const QPointF e(x0, 400);
    const Worm w = wormOfLength({left + 0.55 * width, 420}, 360, 22, 110, 90);
    const Copepod c = copepod({left + 0.3 * width, 1100}, 1.5 * ppm, 60, ppm);
    const QPointF l(left + 0.75 * width, 1150);
    BodyShape legs = BodyShape::ellipse(l, 200, 60, 170);
    for (int i = 0; i < 3; ++i) {
        const QPointF root = pointAlong(l, (i - 1) * 50.0, 170);
        for (int side : {-1, 1})
            legs.add(BodyShape::stroke(root, pointAlong(root, 65, 170 + side * 100), 4));
    }
    animals.push_back(animal("ellipse by the edge", e, 160, 0.03, e));
    animals.push_back(animal("worm", w.middle, w.length, 0.03, w.middle));
    animals.push_back(animal("copepod", c.centre, c.length, 0.03, c.centre));
    animals.push_back(animal("legs", l, 200, 0.03, l));
    return {{BodyShape::ellipse(e, 160, 45, 80), bodyColour(Ground::Light)},
            {w.shape, bodyColour(Ground::Light)},
            {c.whole, bodyColour(Ground::Light)},
            {legs, bodyColour(Ground::Light)}};
}

}  // namespace

RealSheet darkPanelSheet(double share) {
    const int width = 2400, height = 1600;
    const double panel = share * width;
    RealSheet sheet{"dark panel", {}, {}};
    std::vector<Painted> bodies = paperAnimals(panel, width - panel, sheet.animals);
    // The rectangle runs from x = -40 to exactly `panel`, and 20 pixels past the top and bottom,
    // so only its right edge is seen. For a share of 0.3 that is a centre at 340 and a width of
    // 760, ending at 720. It goes in front of the list so that the animals are painted after it.
    bodies.insert(bodies.begin(),
                  {BodyShape::rectangle({panel / 2 - 20, height / 2.0}, panel + 40, height + 40, 0),
                   qRgb(62, 60, 57), 4});
    sheet.picture = scannedSheet({width, height}, bodies, 0, 41);
    return sheet;
}

RealSheet dishSheet() {
    const int side = 1800;
    RealSheet sheet{"dish", {}, {}};
    std::vector<Painted> bodies = paperAnimals(300, 1200, sheet.animals);
    std::vector<QRectF> clear;
    for (const Painted& b : bodies)
        clear.push_back(b.shape.bounds());
    // The steps of scannedSheet are repeated by hand because the shading has to come between the
    // paper and the bodies. The seeds keep the same offsets: 51 for the paper, 58 for the bodies,
    // 54 for the grain.
    QImage picture = scannedPaper(side, side, clear, 51);
    // The dish's floor darker towards its rim, its outside dark.
    const QPointF centre(side / 2.0, side / 2.0);
    // At 972 pixels the radius is more than half the side, so the rim crosses the picture's edges
    // and only the corners lie outside the dish.
    const double radius = 0.54 * side;
    for (int y = 0; y < side; ++y) {
        uchar* row = picture.scanLine(y);
        for (int x = 0; x < side; ++x) {
            const double r = std::hypot(x - centre.x(), y - centre.y()) / radius;
            // The shade grows with the square of the distance: 0 at the centre, 8 halfway out, 30
            // at the rim. Stopping at 0 below keeps a dark byte from wrapping round to a bright
            // one.
            const int shade = static_cast<int>(std::lround(30 * r * r));
            for (int c = 0; c < 3; ++c)
                row[3 * x + c] = static_cast<uchar>(std::max(0, row[3 * x + c] - shade));
        }
    }
    darkenOutsideCircle(picture, centre, radius, 45);
    // Painted after the shading, so the bodies' own colour does not darken towards the rim while
    // the paper around them does.
    for (const Painted& b : bodies)
        paintBody(picture, b.shape, b.colour, b.mottle, 58);
    addGrain(picture, 2.0, 54);
    sheet.picture = picture;
    return sheet;
}

RealSheet largeEllipse(double share) {
    const double length = share * 1000;
    // At a share of 0.9 the ellipse is 900 x 270, which leaves 50 pixels of paper beyond each end.
    const double width = std::min(0.3 * length, 500.0);
    const QPointF centre(500, 325);
    RealSheet sheet{"large ellipse", {}, {}};
    sheet.animals.push_back(animal("ellipse", centre, length, 0.01, centre));
    sheet.picture = scannedSheet(
        {1000, 650}, {{BodyShape::ellipse(centre, length, width, 0), bodyColour(Ground::Light)}}, 0,
        61);
    return sheet;
}

RealSheet largeLarva(double share) {
    // A round head of 0.2 of the length tapering to a tail of 0.04, along a slight slant.
    const double length = share * 1000;
    const double head = 0.2 * length, tail = 0.04 * length;
    const double degrees = 8;
    const QPointF centre(500, 325);
    // `head` and `tail` are widths of round ends, so the circles' centres are drawn in by half of
    // each to make the tips lie `length` apart. For 300 the centres are 120 and 144 from the
    // middle: 264 + 30 + 6 = 300.
    const QPointF front = pointAlong(centre, length / 2 - head / 2, degrees);
    const QPointF back = pointAlong(centre, -(length / 2 - tail / 2), degrees);
    RealSheet sheet{"large larva", {}, {}};
    // The press lies half a head's width behind the head circle's centre, where the body is thick.
    // The same point serves as the middle, which the tests only compare between animals, and here
    // there is one.
    sheet.animals.push_back(animal("larva", pointAlong(front, -head / 2, degrees), length, 0.02,
                                   pointAlong(front, -head / 2, degrees)));
    sheet.picture = scannedSheet(
        {1000, 650}, {{BodyShape::taper(front, back, head, tail), bodyColour(Ground::Light)}}, 0,
        62);
    return sheet;
}
