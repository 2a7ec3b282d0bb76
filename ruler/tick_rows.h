#pragma once
// Rows of ticks at one pitch among the tracks of a grey picture: the parallel tracks of a group,
// each given its place along the row (perpendicular to the ticks) and its index, one tick to an
// index; and the pieces of one ruler that noise or something lying across it split apart,
// joined again.

#include <vector>

#include "ruler/tick_tracks.h"

struct TickRow {
    struct Tick {
        int index = 0;
        // Its centre line from end to end, pixels of the grey picture, and what it is placed by
        // along the row (perpendicular to the ticks) and along itself, for the row's slope.
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        double across = 0;
        double from = 0;
        double to = 0;
        double width = 0;
        double depth = 0;
        int points = 0;
        // Taken in only once the row was known, often a piece of its tick: its length says
        // nothing of the tick's.
        bool gathered = false;
    };
    bool bright = false;
    // Every tick's direction, x = x0 + slope y: at right angles to the line the ticks' common
    // ends lie on.
    double slope = 0;
    double pitch = 0;         // between neighbouring indices, perpendicular to the ticks
    double offset = 0;        // `across` of index 0
    std::vector<Tick> ticks;  // by index, ascending

    double length(const Tick& t) const { return t.to - t.from; }
};

// The rows of at least `minTicks` ticks among `tracks`.
std::vector<TickRow> tickRows(const std::vector<TickTrack>& tracks, int minTicks);
