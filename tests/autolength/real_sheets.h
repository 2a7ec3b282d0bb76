#pragma once
// Realistic sheets for Auto Length, drawn with exact geometry: copepods at 1200 and 2400 dpi,
// sharp and blurred; touching animals; faint and translucent bodies; dark panels and a dish;
// large specimens. Each sheet says where each animal is pressed and its true length.

#include <QImage>
#include <QPoint>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "support/body_picture.h"

constexpr double kPixelsPerMmAt1200Dpi = 1200 / 25.4;
constexpr double kPixelsPerMmAt2400Dpi = 2400 / 25.4;

// One animal on a sheet: where it is pressed and what its geometry says its length is.
struct Animal {
    std::string name;
    QPoint press;
    double length = 0;
    double tolerance = 0;  // pixels
    // Its middle, inside its outline: to tell which animal a measurement found.
    QPointF middle;
    // Where its length ends, when the geometry says (a copepod's head and urosome end).
    std::vector<QPointF> ends{};
};

struct RealSheet {
    std::string name;
    QImage picture;
    std::vector<Animal> animals;
};

// Paper as a scanner gives it: the paper of paperPicture with grain, uneven tone, dust and fibres
// kept away from the rectangles in `keepClear`.
QImage scannedPaper(int width, int height, const std::vector<QRectF>& keepClear,
                    std::uint32_t seed = 1);

struct CopepodCase {
    double mm;            // length
    double pixelsPerMm;   // 1200 or 2400 dpi
    double blur;          // sigma in pixels, 0 for sharp
    double urosomeShare;  // of the prosome's width
    double degrees;
};
// One copepod on its sheet; true length prosome + urosome, within 3 % + 2 pixels.
RealSheet copepodSheet(const CopepodCase& c);

// Touching animals at 1200 dpi, each within 5 % of its length.
RealSheet sideBySidePair();    // two 1.6 mm copepods, their legs touching
RealSheet flankToFlankPair();  // two 1.6 mm copepods touching at their sides, 10 degrees apart
RealSheet endToEndPair();      // 1.2 and 1.3 mm, the head of one at the end of the other
RealSheet chainOfThree();      // three copepods end to end
RealSheet copepodOnWorm();     // a 1.8 mm copepod with its head against an 8 mm worm
// Two worms (10 and 9 mm) crossing: no animal measurable, refused.
RealSheet crossingWorms();

// Faint bodies (contrast 20, 25 and 30 grey levels) on grainy paper.
RealSheet faintSheet();
// A translucent body (contrast 12) with a dark gut: its length is the body's.
RealSheet translucentSheet();

// A dark panel over `share` of the sheet's width, animals on the paper beside it.
RealSheet darkPanelSheet(double share);
// A round dish with dark corners, animals inside it.
RealSheet dishSheet();

// One specimen alone on a 1000 x 650 picture, its length `share` of the picture's width: an
// ellipse or a tapering larva.
RealSheet largeEllipse(double share);
RealSheet largeLarva(double share);
