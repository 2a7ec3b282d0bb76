#pragma once
// A ruler on a picture, found and read: a straight row of at least 20 parallel ticks at one
// pitch whose longer ticks tell the unit (every 5th and 10th: millimetres; every 2nd, 4th, 8th
// and 16th: sixteenths of an inch), lying across or down the picture within 10 degrees, dark on
// light or light on dark, anywhere on it. Found on a reduced copy of the picture, measured at
// full size; the pitch is fitted to every tick at once.

#include <QImage>
#include <QLineF>
#include <optional>
#include <vector>

class LoadedPixels;

enum class RulerUnit { Millimetres, SixteenthsOfAnInch, TenthsOfAnInch };

struct RulerTick {
    int index = 0;  // divisions from the first tick used, counted along the ruler
    // Its centre line over its length, in pixels of the full-size picture (pixel (x, y) covers
    // x - 0.5 to x + 0.5), as the reading found it: the line to draw over the picture.
    QLineF line;
};

struct Ruler {
    double pixelsPerMm = 0;  // of the full-size picture
    // The standard error of pixelsPerMm, as a share of it (0.0002 for "± 0.02 %"), from the
    // scatter of the ticks about the fitted line.
    double uncertainty = 0;
    double pitch = 0;  // full-size pixels from one tick to the next
    RulerUnit unit = RulerUnit::Millimetres;
    double divisionMm = 1;  // one division: 1, 25.4 / 16 or 2.54 mm
    // The direction the indices grow in, clockwise from the picture's x axis (y points down):
    // along the ruler, whichever way its own numbers run.
    double degrees = 0;
    bool lightOnDark = false;
    std::vector<RulerTick> ticks;  // every tick the pitch was fitted to, by index

    int tickCount() const { return static_cast<int>(ticks.size()); }
};

inline constexpr int kMinRulerTicks = 20;

// The ruler on `picture`, or nullopt: "No ruler found". Of several, the one read with the least
// uncertainty. A scale whose longer ticks fall every 5th and 10th is millimetres unless the
// picture also shows a scale of sixteenths of an inch that its tenths of an inch agree with
// (within 3 %), or else `statedPixelsPerMm` (the picture's own resolution, say) lies nearer to
// it read as tenths of an inch than as millimetres.
//
// The reduced copy has at most kReducedPixels: a ruler is found where one division of it covers
// at least 2.5 pixels of that copy (on a 139 Mpx scan, 6 full-size pixels make one of the copy's:
// 15 full-size pixels a division, 381 dpi for millimetres).
//
// `asLoaded`: the picture's colours as loaded where marks were drawn into it since (Full Size),
// read in their place, so that no mark is taken for a tick; none: the picture as it is.
std::optional<Ruler> findRuler(const QImage& picture,
                               std::optional<double> statedPixelsPerMm = std::nullopt,
                               const LoadedPixels* asLoaded = nullptr);
