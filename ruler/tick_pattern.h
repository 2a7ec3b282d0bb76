#pragma once
// What a row of ticks counts in, told by which ticks are longer: every 5th and 10th (millimetres,
// or tenths of an inch, which look the same), or every 2nd, 4th, 8th and 16th (sixteenths of an
// inch).

#include <optional>
#include <vector>

enum class TickScale { Tenths, Sixteenths };

struct TickLength {
    int index;
    double length;
};

struct TickPattern {
    TickScale scale;
    int phase;  // the index of a longest tick, modulo 10 or 16
};

// The pattern of `ticks`, or nullopt when their lengths follow neither: ticks of one length
// throughout (a row of dust, a comb, letters) among them.
std::optional<TickPattern> tickPattern(const std::vector<TickLength>& ticks);
