#pragma once
// A row of ticks found on the reduced picture, measured at full size: each tick's centre to a
// fraction of a pixel on every scan line across it within the band all the ticks span, their
// place along the row at right angles to the row's tick direction, and the pitch from all of
// them at once, a straight-line fit of place against index, with its standard error.

#include <QImage>
#include <QLineF>
#include <optional>
#include <vector>

#include "ruler/tick_rows.h"

struct PicturePixels;

// How the grey picture the row was found on maps to the full-size picture: reduced by `factor`,
// and its rows the picture's columns when `transposed`.
struct ScanFrame {
    int factor = 1;
    bool transposed = false;
};

struct MeasuredRow {
    struct Tick {
        int index = 0;
        QLineF line;        // its centre line over its length, full-size pixel coordinates
        double across = 0;  // its place along the row, full-size pixels
    };
    double pitch = 0;       // full-size pixels from one index to the next
    double pitchError = 0;  // the standard error of `pitch`
    // The direction the indices grow in, clockwise from the picture's x axis.
    double degrees = 0;
    std::vector<Tick> ticks;  // those the pitch was fitted to
};

// `row` of the grey picture of `frame`, measured in `picture` (as loaded where marks were drawn);
// nullopt when fewer than `minTicks` ticks can be measured.
std::optional<MeasuredRow> measureRow(const PicturePixels& picture, const TickRow& row,
                                      ScanFrame frame, int minTicks);
