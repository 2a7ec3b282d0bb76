/*
 * Composes test sheets of synthetic animals with known geometry: each animal is built round the
 * origin, given a free spot on the paper, moved there and painted, and its final shape, ends and
 * length are returned with the picture. A coarse grid of taken blocks, shared by everything placed
 * on a sheet, keeps the drawn things apart. Random values come from one generator passed by
 * reference through all the builders, so the order of calls shapes the result. Ruler and fibres go
 * down first, then animals, then dust, because long things need room that small ones would break
 * up.
 */
#include "support/body_sheet.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Angles run clockwise because y points down. A negative distance steps backwards, which the
// builders use to reach an animal's rear.
QPointF along(QPointF from, double distance, double degrees) {
    const double a = degrees * kPi / 180;
    return from + distance * QPointF(std::cos(a), std::sin(a));
}

// Takes one draw and maps it to a million equal steps, so both `lo` and `hi` can come up.
double uniform(XorShift& random, double lo, double hi) {
    return lo + (hi - lo) * (random.next() % 1000001) / 1000000.0;
}

// The weights add up to 256, so the shift by 8 brings the sum back to 0 to 255; white gives
// exactly 255.
int luma(QRgb c) {
    return (qRed(c) * 77 + qGreen(c) * 150 + qBlue(c) * 29) >> 8;
}

SheetAnimal ellipseAnimal(double length, double degrees, XorShift& random) {
    SheetAnimal a;
    a.kind = AnimalKind::Ellipse;
    const double width = length * uniform(random, 0.22, 0.4);
    a.shape = BodyShape::ellipse({0, 0}, length, width, degrees);
    a.length = length;
    return a;
}

// Along an arc whose middle lies at the origin; never curled tighter than 2.5 times its width.
SheetAnimal wormAnimal(double length, double degrees, XorShift& random) {
    SheetAnimal a;
    a.kind = AnimalKind::Worm;
    a.curved = true;
    // `length` includes the round ends, which add half a width each, so the centre line is one
    // width shorter. `length` has to exceed the 6 pixel minimum width, or no line is left.
    const double width = std::max(6.0, length * uniform(random, 1.0 / 18, 1.0 / 10));
    const double line = length - width;
    // The span at which the radius is 2.5 widths. It matters only when the 6 pixel minimum width
    // applies, as otherwise the line is at least 9 widths long, which allows 206 degrees. A worm
    // of 30 pixels has a line of 24, so its span stops at 24 / 15 radians, about 92 degrees.
    const double tightest = line / (2.5 * width) * 180 / kPi;
    const double span = std::min(uniform(random, 60, 200), tightest);
    const double radius = line / (span * kPi / 180);
    // Putting the circle's centre one radius back from the arc's middle leaves that middle at the
    // origin, with the tangent there parallel to `degrees`.
    const double middle = degrees + 90;
    const QPointF centre = along({0, 0}, -radius, middle);
    a.shape = BodyShape::arc(centre, radius, middle - span / 2, span, width);
    a.length = length;
    // The ends of the centre line, carried on by half the width along the circle's tangent.
    a.rear = along(along(centre, radius, middle - span / 2), width / 2, middle - span / 2 - 90);
    a.front = along(along(centre, radius, middle + span / 2), width / 2, middle + span / 2 + 90);
    return a;
}

// Three pairs of legs, thin beside the body, and two antennae reaching forward.
SheetAnimal insectAnimal(double length, double degrees, XorShift& random) {
    SheetAnimal a;
    a.kind = AnimalKind::Insect;
    const double width = length * uniform(random, 0.28, 0.36);
    const double legWidth = std::max(2.0, width / 8);
    a.shape = BodyShape::ellipse({0, 0}, length, width, degrees);
    for (int i = 0; i < 3; ++i) {
        // Roots sit on the axis at -0.25, 0 and 0.25 of the length, inside the ellipse, so that
        // legs and body join without a gap.
        const QPointF root = along({0, 0}, (-0.25 + 0.25 * i) * length, degrees);
        for (int side : {-1, 1}) {
            const QPointF knee = along(root, width / 2 + 0.3 * width, degrees + side * 95);
            a.shape.add(BodyShape::stroke(root, knee, legWidth));
            a.shape.add(BodyShape::stroke(
                knee, along(knee, 0.35 * width, degrees + side * 95 + (i - 1) * 35), legWidth));
        }
    }
    for (int side : {-1, 1}) {
        const QPointF root =
            along(along({0, 0}, 0.4 * length, degrees), side * 0.12 * width, degrees + 90);
        a.shape.add(
            BodyShape::stroke(root, along(root, 0.3 * length, degrees + side * 32), legWidth));
    }
    // Only the ellipse counts. The antennae reach about 0.65 of the length forward of the origin,
    // past the front at 0.5, and must not add to the expected length.
    a.length = length;
    return a;
}

// A body and a head in front of it, a tail spine along the axis and two branched antennae.
SheetAnimal daphnidAnimal(double length, double degrees, XorShift& random) {
    SheetAnimal a;
    a.kind = AnimalKind::Daphnid;
    // The head's far end lies 0.42 + 0.21 = 0.63 bodies ahead of the carapace's centre and the
    // rear 0.5 behind it: 1.13 in all. The centre is set back by half the difference, 0.065, to
    // put the middle at the origin. For a length of 113 the body is 100, the centre at -6.5 and
    // the ends at +-56.5.
    const double body = length / 1.13;
    const QPointF centre = along({0, 0}, -0.065 * body, degrees);
    a.shape = BodyShape::ellipse(centre, body, 0.62 * body, degrees);
    a.shape.add(
        BodyShape::ellipse(along(centre, 0.42 * body, degrees), 0.42 * body, 0.38 * body, degrees));
    const double spineWidth = std::max(2.0, 0.035 * body);
    const double bend = uniform(random, -10, 10);
    // Starts 0.08 bodies inside the carapace's rear so that the two merge even when bent. The part
    // beyond the rear is left out of `length`.
    a.shape.add(BodyShape::stroke(
        along(centre, -0.42 * body, degrees),
        along(along(centre, -0.5 * body, degrees), 0.35 * body, degrees + 180 + bend), spineWidth));
    const double antennaWidth = std::max(2.0, 0.04 * body);
    for (int side : {-1, 1}) {
        const QPointF root =
            along(along(centre, 0.45 * body, degrees), side * 0.12 * body, degrees + 90);
        const QPointF fork = along(root, 0.3 * body, degrees + side * 115);
        a.shape.add(BodyShape::stroke(root, fork, antennaWidth));
        for (double branch : {-20.0, 20.0})
            a.shape.add(BodyShape::stroke(
                fork, along(fork, 0.15 * body, degrees + side * 115 + branch), antennaWidth));
    }
    a.length = 1.13 * body;
    a.inside = centre;
    return a;
}

// A prosome, a urosome a third to a half of its width behind it, caudal setae at the end of the
// urosome and long first antennae sweeping sideways from the front.
SheetAnimal copepodAnimal(double length, double degrees, XorShift& random) {
    SheetAnimal a;
    a.kind = AnimalKind::Copepod;
    // Prosome and urosome together make 1.45 prosomes. For a length of 145 they are 100 and 45,
    // and the centre moves 22.5 forward, so the ends lie at +-72.5.
    const double prosome = length / 1.45;
    const double urosome = 0.45 * prosome;
    const double width = 0.38 * prosome;
    const QPointF centre = along({0, 0}, urosome / 2, degrees);
    a.shape = BodyShape::ellipse(centre, prosome, width, degrees);
    const double uroWidth = width * uniform(random, 0.3, 0.5);
    // The round end adds half the urosome's width, so the stroke stops that much short and the
    // outline ends exactly at the rear that `length` implies.
    const QPointF tip = along(centre, -(0.5 * prosome + urosome - uroWidth / 2), degrees);
    a.shape.add(
        BodyShape::stroke(along(centre, -(0.5 * prosome - uroWidth), degrees), tip, uroWidth));
    const double thin = std::max(1.5, 0.015 * prosome);
    for (double side : {-12.0, 12.0})
        a.shape.add(BodyShape::stroke(tip, along(tip, 0.3 * prosome, degrees + 180 + side), thin));
    const double antenna = std::max(2.0, 0.02 * prosome);
    // Drawn once, outside the loop, so that both antennae sweep back by the same angle.
    const double sweep = uniform(random, 95, 125);
    for (int side : {-1, 1}) {
        const QPointF root =
            along(along(centre, 0.4 * prosome, degrees), side * 0.1 * prosome, degrees + 90);
        a.shape.add(
            BodyShape::stroke(root, along(root, 0.6 * prosome, degrees + side * sweep), antenna));
    }
    a.length = prosome + urosome;
    a.inside = centre;
    return a;
}

}  // namespace

// Declared here because touchingPair calls it ahead of its definition. It has to stand outside the
// unnamed namespace, or it would name a different function.
SheetAnimal makeAnimal(AnimalKind kind, double length, double degrees, XorShift& random);

namespace {

// Two animals whose outlines meet at one point, a pixel and a half into each other: end to end,
// or the second's end against the first's side.
std::array<SheetAnimal, 2> touchingPair(double lengthA, double lengthB, XorShift& random) {
    const double degrees = uniform(random, 0, 360);
    SheetAnimal a = makeAnimal(AnimalKind::Ellipse, lengthA, degrees, random);
    const bool endToEnd = random.next() % 2 == 0;
    const double direction =
        endToEnd ? degrees + uniform(random, -40, 40) : degrees + 90 + uniform(random, -25, 25);
    SheetAnimal b = makeAnimal(AnimalKind::Ellipse, lengthB, direction, random);
    // Where b's rear meets a: a's front, or the middle of a's side.
    QPointF contact = a.front;
    // Walks out from the origin, where `a` still lies, in steps of 0.05 and keeps the last point
    // inside, so the contact is at most about one step short of the outline.
    if (!endToEnd) {
        double half = 0;  // a's half width: where its outline crosses the normal
        while (a.shape.distance(along({0, 0}, half + 0.05, degrees + 90)) < 0)
            half += 0.05;
        contact = along({0, 0}, half, degrees + 90);
    }
    // Brings the point 1.5 pixels inside b's rear onto the contact, which leaves the rear itself
    // 1.5 pixels past it. With the contact at (50, 0), direction 0 and b 40 long, the rear moves
    // from -20 to 48.5.
    b = b.translated(contact - along(b.rear, 1.5, direction));
    return {a, b};
}

void paint(QImage& picture, const SheetAnimal& a, std::uint32_t seed) {
    paintBody(picture, a.shape, a.colour, 8, seed);
}

}  // namespace

const char* animalName(AnimalKind kind) {
    switch (kind) {
        case AnimalKind::Worm:
            return "worm";
        case AnimalKind::Insect:
            return "insect";
        case AnimalKind::Daphnid:
            return "daphnid";
        case AnimalKind::Ellipse:
            return "ellipse";
        case AnimalKind::Copepod:
            return "copepod";
    }
    return "?";
}

// Shape, inside point and both ends are moved together; everything else is copied as it is. A new
// member that holds a position has to be shifted here too.
SheetAnimal SheetAnimal::translated(QPointF by) const {
    SheetAnimal moved = *this;
    moved.shape = shape.translated(by);
    moved.inside += by;
    moved.front += by;
    moved.rear += by;
    return moved;
}

SheetAnimal makeAnimal(AnimalKind kind, double length, double degrees, XorShift& random) {
    SheetAnimal a;
    switch (kind) {
        case AnimalKind::Worm:
            a = wormAnimal(length, degrees, random);
            break;
        case AnimalKind::Insect:
            a = insectAnimal(length, degrees, random);
            break;
        case AnimalKind::Daphnid:
            a = daphnidAnimal(length, degrees, random);
            break;
        case AnimalKind::Ellipse:
            a = ellipseAnimal(length, degrees, random);
            break;
        case AnimalKind::Copepod:
            a = copepodAnimal(length, degrees, random);
            break;
    }
    a.degrees = degrees;
    // A worm's ends lie off the straight axis, so wormAnimal has already set them from its arc and
    // they must not be overwritten.
    if (kind != AnimalKind::Worm) {
        // Each is drawn with the middle between its body's ends at the origin.
        a.front = along({0, 0}, a.length / 2, degrees);
        a.rear = along({0, 0}, -a.length / 2, degrees);
    }
    return a;
}

// Columns and rows are rounded up so that a partial block at the right or bottom edge is still
// tracked: 100 pixels in blocks of 16 give 7 columns. `block` must be positive.
SheetRoom::SheetRoom(QSize picture, int block)
    : picture_(picture),
      block_(block),
      cols_((picture.width() + block - 1) / block),
      rows_((picture.height() + block - 1) / block),
      taken_(static_cast<std::size_t>(cols_) * rows_, 0) {}

// Marks what is already on a picture as taken, so it has to run before anything is placed. The
// paper's tone comes from the single pixel at `paperAt`, which must be bare, and `tolerance` has
// to exceed the paper's own shading and grain. Blocks are only ever marked here, not freed.
void SheetRoom::takeDrawn(const QImage& picture, QPoint paperAt, int tolerance) {
    const int paper = luma(picture.pixel(paperAt));
    for (int by = 0; by < rows_; ++by) {
        for (int bx = 0; bx < cols_; ++bx) {
            bool busy = false;
            // Looks at every fourth pixel both ways, which still meets any mark of 4 x 4 pixels or
            // more, and stops at the first that differs.
            for (int y = by * block_; y < std::min(picture.height(), (by + 1) * block_) && !busy;
                 y += 4) {
                for (int x = bx * block_; x < std::min(picture.width(), (bx + 1) * block_) && !busy;
                     x += 4)
                    busy = std::abs(luma(picture.pixel(x, y)) - paper) > tolerance;
            }
            if (busy)
                taken_[static_cast<std::size_t>(by) * cols_ + bx] = 1;
        }
    }
}

// The rectangle must lie within the grid; the caller checks that. Rows are scanned from the right,
// so that a taken block gives the longest skip for its row: every start up to x would cover it
// again. With bx 10, w 5 and block 13 taken, the search resumes at 14. `skipTo` is untouched when
// the rectangle is free.
bool SheetRoom::isFree(int bx, int by, int w, int h, int& skipTo) const {
    for (int y = by; y < by + h; ++y) {
        for (int x = bx + w - 1; x >= bx; --x) {
            if (taken_[static_cast<std::size_t>(y) * cols_ + x]) {
                skipTo = x + 1;
                return false;
            }
        }
    }
    return true;
}

// Takes the first fit in reading order from a random block, wrapping round at the end, and claims
// it at once. Returns the offset to move the shape by, not a position, or nothing when no spot
// fits. The picture must not be empty, as the start is taken modulo the number of blocks.
std::optional<QPointF> SheetRoom::place(const QRectF& bounds, double margin, XorShift& random) {
    // The extra block leaves at least `margin` and half a block on both sides. Bounds 100 wide
    // with a margin of 12 and blocks of 16 claim 9 blocks, 144 pixels, so 22 remain on either
    // side.
    const int w = static_cast<int>(std::ceil((bounds.width() + 2 * margin) / block_)) + 1;
    const int h = static_cast<int>(std::ceil((bounds.height() + 2 * margin) / block_)) + 1;
    const int total = cols_ * rows_;
    const int from = static_cast<int>(random.next() % static_cast<std::uint32_t>(total));
    // `n` counts the starts dealt with, skipped ones included, so the search ends after one full
    // round. A skip goes no further than the next row's first block, since the rectangle fits in
    // its row.
    for (int n = 0; n < total;) {
        const int index = (from + n) % total;
        const int by = index / cols_, bx = index % cols_;
        if (bx + w > cols_ || by + h > rows_) {
            n += cols_ - bx;  // on to the next row
            continue;
        }
        int skipTo = bx + 1;
        if (isFree(bx, by, w, h, skipTo)) {
            for (int y = by; y < by + h; ++y)
                std::fill_n(taken_.begin() + static_cast<std::ptrdiff_t>(y) * cols_ + bx, w, 1);
            const QPointF middle((bx + w / 2.0) * block_, (by + h / 2.0) * block_);
            return middle - bounds.center();
        }
        n += skipTo - bx;
    }
    return std::nullopt;
}

// The bounds, widened by a pixel, rule out most animals before the costlier distance. Pixels up to
// half a pixel outside the outline still count, and where a touching pair overlaps the lower index
// wins. Returns -1 for none.
int animalAt(const BodySheet& sheet, QPointF pixel) {
    for (std::size_t i = 0; i < sheet.animals.size(); ++i) {
        const SheetAnimal& a = sheet.animals[i];
        if (a.shape.bounds().adjusted(-1, -1, 1, 1).contains(pixel) &&
            a.shape.distance(pixel) < 0.5)
            return static_cast<int>(i);
    }
    return -1;
}

// Draws onto a picture that may already hold something, as long as `room` knows what is taken.
// Throws when something finds no room, and `room` then keeps the blocks claimed so far.
BodySheet addToSheet(QImage picture, SheetRoom& room, const SheetRecipe& recipe) {
    // All the random choices below share this stream, so adding, removing or moving one draw
    // changes everything drawn after it.
    XorShift random(recipe.seed * 2654435761u + 97u);
    BodySheet sheet;
    const QRgb base = bodyColour(recipe.ground);
    // One shift goes to all three channels, so animals differ in brightness rather than hue, apart
    // from clamping.
    const auto colour = [&] {
        const int v = random.around(14);
        return qRgb(std::clamp(qRed(base) + v, 0, 255), std::clamp(qGreen(base) + v, 0, 255),
                    std::clamp(qBlue(base) + v, 0, 255));
    };
    const auto lengthOf = [&] {
        // More small animals than large, as in a sample.
        const double t = uniform(random, 0, 1);
        // Even on a logarithmic scale: from 50 to 800, half the animals come out shorter than 200.
        // `shortest` must be above zero.
        return recipe.shortest * std::pow(recipe.longest / recipe.shortest, t);
    };

    // Single animals and pairs, shuffled.
    std::vector<std::vector<SheetAnimal>> groups;
    const std::pair<AnimalKind, int> kinds[] = {{AnimalKind::Worm, recipe.worms},
                                                {AnimalKind::Insect, recipe.insects},
                                                {AnimalKind::Daphnid, recipe.daphnids},
                                                {AnimalKind::Ellipse, recipe.ellipses},
                                                {AnimalKind::Copepod, recipe.copepods}};
    for (const auto& [kind, count] : kinds) {
        for (int i = 0; i < count; ++i) {
            double length = lengthOf();
            // The minimum is applied after the draw, so changing it leaves the random stream in
            // step.
            if (kind == AnimalKind::Worm)
                length = std::max(length, recipe.shortestWorm);
            groups.push_back({makeAnimal(kind, length, uniform(random, 0, 360), random)});
        }
    }
    for (int i = 0; i < recipe.touchingPairs; ++i) {
        // Of like size: a much thinner one would be the other's appendage to a press.
        const double first = lengthOf();
        const auto pair = touchingPair(first, first * uniform(random, 0.7, 1.4), random);
        groups.push_back({pair[0], pair[1]});
    }
    // Shuffles whole groups, so the two of a pair stay together while kinds mix in the order of
    // placing.
    for (std::size_t i = groups.size(); i > 1; --i)
        std::swap(groups[i - 1], groups[random.next() % i]);

    // The longest first, while there is room for them.
    if (recipe.ruler) {
        // Grows with the sheet, 1933 pixels on one 5200 wide. A picture narrower than 300 pixels
        // cannot hold it, and placing it then throws.
        const double length = picture.width() / 3.0 + 200;
        BodyShape ruler = BodyShape::rectangle({0, 0}, length, 40, 0);
        for (double x = -length / 2 + 6; x < length / 2 - 6; x += 12) {
            const double tick = std::fmod(std::round((x + length / 2) / 12), 10) == 0 ? 28 : 14;
            // Ticks start 2 pixels inside the ruler's upper edge at -20, so they join it, and
            // stand out above it.
            ruler.add(BodyShape::stroke({x, -18}, {x, -18 - tick}, 2));
        }
        const std::optional<QPointF> at = room.place(ruler.bounds(), 12, random);
        if (!at)
            throw std::runtime_error("no room on the sheet for the ruler");
        ruler = ruler.translated(*at);
        paintBody(picture, ruler, base, 4, random.next());
        sheet.ruler = ruler.bounds();
    }
    for (int i = 0; i < recipe.fibres; ++i) {
        const double length = uniform(random, 150, 600);
        // The span depends only on this ratio: 1.5 lengths give about 38 degrees and 4 give about
        // 14, so fibres bend gently whatever their length.
        const double radius = uniform(random, 1.5, 4) * length;
        const double span = length / radius * 180 / kPi;
        const double start = uniform(random, 0, 360);
        const QPointF centre = along({0, 0}, -radius, start + span / 2);
        BodyShape fibre = BodyShape::arc(centre, radius, start, span, uniform(random, 2, 3.2));
        const std::optional<QPointF> at = room.place(fibre.bounds(), 12, random);
        if (!at)
            throw std::runtime_error("no room on the sheet for the fibres");
        fibre = fibre.translated(*at);
        paintBody(picture, fibre, qRgb(92, 96, 122), 4, random.next());
        sheet.fibres.push_back(fibre.bounds());
    }
    for (std::vector<SheetAnimal>& group : groups) {
        // A pair is placed by its joint bounds and moved by one offset, which keeps the contact
        // between the two exactly as it was built.
        QRectF bounds;
        for (const SheetAnimal& a : group)
            bounds = bounds.isNull() ? a.shape.bounds() : bounds.united(a.shape.bounds());
        const std::optional<QPointF> at = room.place(bounds, 12, random);
        if (!at)
            throw std::runtime_error("no room on the sheet for the animals");
        const int first = static_cast<int>(sheet.animals.size());
        for (std::size_t k = 0; k < group.size(); ++k) {
            SheetAnimal a = group[k].translated(*at);
            a.colour = colour();
            // Partners refer to each other by index in `sheet.animals`. With `first` 40 the two
            // get 41 and 40; the first one's partner is added on the next turn of the loop.
            if (group.size() == 2)
                a.partner = first + (k == 0 ? 1 : 0);
            paint(picture, a, random.next());
            sheet.animals.push_back(std::move(a));
        }
    }

    const QRgb light = qRgb(255, 255, 255);
    for (int i = 0; i < recipe.dust; ++i) {
        const double d = uniform(random, 1, recipe.dustSize);
        BodyShape speck =
            BodyShape::ellipse({0, 0}, d, d * uniform(random, 0.6, 1), uniform(random, 0, 180));
        const std::optional<QPointF> at = room.place(speck.bounds(), 3, random);
        if (!at)
            throw std::runtime_error("no room on the sheet for the dust");
        speck = speck.translated(*at);
        // Every fifth speck is white and the rest have the body colour, all without mottle: 2000
        // specks include 400 white ones.
        paintBody(picture, speck, i % 5 == 4 ? light : base, 0);
        sheet.dust.push_back(speck.bounds());
    }
    sheet.picture = std::move(picture);
    return sheet;
}

// Starts with all blocks free, which holds because the paper is bare. The paper takes the recipe's
// seed too, so one seed sets both grain and layout.
BodySheet makeBodySheet(QSize size, const SheetRecipe& recipe) {
    SheetRoom room(size);
    return addToSheet(paperPicture(size.width(), size.height(), QImage::Format_RGB888,
                                   recipe.ground, recipe.seed),
                      room, recipe);
}

// 560 single animals and 30 pairs, 620 in all. Fields not set here keep the recipe's defaults, so
// changing those changes this sheet as well.
BodySheet measureAllTestSheet() {
    SheetRecipe recipe;
    recipe.worms = recipe.insects = recipe.daphnids = recipe.ellipses = 125;
    recipe.copepods = 60;
    recipe.touchingPairs = 30;
    recipe.shortestWorm = 80;
    recipe.dust = 2000;
    recipe.ruler = true;
    recipe.fibres = 12;
    return makeBodySheet({5200, 5200}, recipe);
}
