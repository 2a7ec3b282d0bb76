#pragma once
// Sheets of many animals of known length, as a plankton or soil sample is scanned: worms, insects
// with legs, daphnids, copepods and plain ellipses of many sizes and directions, some touching
// in pairs, with dust, a ruler and fibres beside them. For Measure All's tests and benchmark,
// which take the true lengths from the geometry drawn.

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <cstdint>
#include <optional>
#include <vector>

#include "support/body_picture.h"
#include "support/xorshift.h"

enum class AnimalKind { Worm, Insect, Daphnid, Ellipse, Copepod };

const char* animalName(AnimalKind kind);

// One animal, its body's true length and what a press on it should measure:
// - a worm: its centre line and its round ends (curved);
// - an insect: its body, not its legs and antennae;
// - a daphnid: from the top of its head to the end of its body, not its tail spine;
// - a copepod: prosome and urosome, not its antennae, legs and caudal setae;
// - an ellipse: its major axis.
struct SheetAnimal {
    AnimalKind kind = AnimalKind::Ellipse;
    BodyShape shape;
    double length = 0;
    bool curved = false;  // measured within 2 %, straight bodies within 1 % + 2 pixels
    QPointF inside;       // well inside the body, where a user would press
    QPointF front, rear;  // the body's ends (where a touching animal is put)
    double degrees = 0;   // the body's direction from rear to front
    int partner = -1;     // the index of the animal it touches, if any
    QRgb colour = 0;

    double tolerance() const { return curved ? 0.02 * length : 0.01 * length + 2; }
    SheetAnimal translated(QPointF by) const;
};

// An animal of `kind` about `length` pixels long (its true length), centred near the origin and
// lying at `degrees`; its proportions and appendages varied by `random`.
SheetAnimal makeAnimal(AnimalKind kind, double length, double degrees, XorShift& random);

// Where things fit on a picture: blocks of it are taken by what is drawn there already (anything
// not paper) and by what is placed.
class SheetRoom {
public:
    explicit SheetRoom(QSize picture, int block = 16);
    // The blocks where `picture` is not paper (its level further than `tolerance` from the
    // paper's at `paper`) are taken.
    void takeDrawn(const QImage& picture, QPoint paper, int tolerance = 24);
    // Where `bounds` (round the origin) fits with `margin` pixels of free paper round it, the
    // first place found along the rows of the sheet from one chosen by `random`; marked taken.
    // None when there is no room left.
    std::optional<QPointF> place(const QRectF& bounds, double margin, XorShift& random);

private:
    bool isFree(int bx, int by, int w, int h, int& skipTo) const;
    QSize picture_;
    int block_;
    int cols_, rows_;
    std::vector<char> taken_;
};

// How many of each, and how large.
struct SheetRecipe {
    int worms = 0, insects = 0, daphnids = 0, ellipses = 0, copepods = 0;
    int touchingPairs = 0;                // extra pairs of animals touching at a narrow neck
    double shortest = 40, longest = 220;  // true lengths, pixels
    double shortestWorm = 0;              // worms no shorter than this
    int dust = 0;                         // specks 1 to `dustSize` pixels across
    double dustSize = 6;
    bool ruler = false;             // a dark ruler with its ticks, longer than a third of the sheet
    int fibres = 0;                 // thin curved fibres, 2 to 3 pixels wide
    Ground ground = Ground::Light;  // the paper the animals lie on: dark animals on light
    std::uint32_t seed = 1;
};

struct BodySheet {
    QImage picture;
    std::vector<SheetAnimal> animals;
    std::vector<QRectF> dust;
    QRectF ruler;
    std::vector<QRectF> fibres;
};

// The index of the animal of `sheet` that `pixel` lies on, or -1.
int animalAt(const BodySheet& sheet, QPointF pixel);

// The animals, pairs, dust, ruler and fibres of `recipe` drawn on `picture` where `room` has
// space, in an order shuffled by the recipe's seed. Throws std::runtime_error when they do not fit.
BodySheet addToSheet(QImage picture, SheetRoom& room, const SheetRecipe& recipe);

// A sheet of paper of `size` (the recipe's ground) with `recipe` on it.
BodySheet makeBodySheet(QSize size, const SheetRecipe& recipe);

// The sheet Measure All's accuracy is shown on: 500 animals of the kinds Auto Length measures
// (125 each of worms, insects, daphnids and ellipses), 60 copepods, 30 touching pairs, 2000
// specks of dust, a ruler and 12 fibres on 5200 x 5200 pixels (a quarter of an A4 page at
// 1200 dpi).
BodySheet measureAllTestSheet();
