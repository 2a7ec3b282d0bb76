#pragma once
// Rulers of known geometry drawn on a picture, their ticks antialiased as a scanner's are: a
// millimetre scale with longer ticks every 5 and 10, or an inch scale in sixteenths or tenths.
// For the ruler finder's tests and benchmark, which take the true pitch from the drawing.
//
// Coordinates are those of the pixels' centres: pixel (x, y) covers x - 0.5 to x + 0.5.

#include <QImage>
#include <QPointF>
#include <QRgb>
#include <optional>
#include <vector>

enum class RulerScale { Millimetres, SixteenthsOfAnInch, TenthsOfAnInch };

struct RulerDrawing {
    // Where tick 0 starts: the middle of its base, on the ruler's edge.
    QPointF origin;
    // The direction the scale counts up in, clockwise from the x axis (y pointing down); the
    // ticks stand at right angles to it.
    double degrees = 0;
    double pitch = 12;  // pixels from one tick to the next
    int divisions = 100;
    RulerScale scale = RulerScale::Millimetres;
    double tickWidth = 2;  // pixels
    // The ticks' lengths in pitches, from the shortest up; what each level is depends on the
    // scale (millimetres: mm, 5 mm, 10 mm; sixteenths: 1/16, 1/8, 1/4, 1/2, 1 inch; tenths:
    // 0.1, 0.5, 1 inch). Empty for the scale's usual proportions.
    std::vector<double> lengths{};
    // The ticks reach to the right of the counting direction (down, for 0 degrees), else to its
    // left.
    bool down = true;
    QRgb ink = qRgb(25, 25, 25);
    // The ruler's body under the ticks, a band around them with an edge line, and the numbers
    // beside the longest ticks; none without a body colour.
    std::optional<QRgb> body = qRgb(246, 246, 240);
    bool numbers = true;
    // Ticks from `coveredFrom` to `coveredTo` (their indices) hidden under a dark object lying
    // across the ruler, when coveredTo >= coveredFrom.
    int coveredFrom = 0;
    int coveredTo = -1;
};

// The length of one division in millimetres: 1, 25.4 / 16 or 2.54.
double divisionMillimetres(RulerScale scale);

// Draws the ruler on `picture` (RGB888 or RGB32).
void paintRuler(QImage& picture, const RulerDrawing& ruler);

// Tick `index`'s centre line from its base to its tip, as drawn.
QLineF rulerTick(const RulerDrawing& ruler, int index);
