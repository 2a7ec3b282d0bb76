#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "ruler/tick_pattern.h"

namespace {

// Ticks `first` to `first + count - 1`, tick i of length(i).
std::vector<TickLength> ticks(int first, int count, const std::function<double(int)>& length) {
    std::vector<TickLength> t;
    for (int i = first; i < first + count; ++i)
        t.push_back({i, length(i)});
    return t;
}

// Millimetres: 10 px, every 5th 15 px, every 10th 20 px, the 10th at index `at` (mod 10).
double mm(int i, int at) {
    const int k = ((i - at) % 10 + 10) % 10;
    return k == 0 ? 20 : k == 5 ? 15 : 10;
}

// Sixteenths: 10, 13, 16, 21, 27 px for 1/16, 1/8, 1/4, 1/2 and the inch, the inch at `at`.
double sixteenths(int i, int at) {
    int k = ((i - at) % 16 + 16) % 16;
    if (k == 0)
        return 27;
    int level = 0;
    while (k % 2 == 0) {
        k /= 2;
        ++level;
    }
    return std::vector<double>{10, 13, 16, 21}[static_cast<std::size_t>(level)];
}

struct Case {
    const char* name;
    std::vector<TickLength> ticks;
    std::optional<TickScale> scale;
    int phase;  // of the longest kind, when found
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class Pattern : public ::testing::TestWithParam<Case> {};

TEST_P(Pattern, ScaleAndPhase) {
    const Case& c = GetParam();
    const std::optional<TickPattern> p = tickPattern(c.ticks);
    ASSERT_EQ(p.has_value(), c.scale.has_value());
    if (p) {
        EXPECT_EQ(p->scale, *c.scale);
        EXPECT_EQ(p->phase, c.phase);
    }
}

std::vector<TickLength> withBroken(std::vector<TickLength> t, int index, double length) {
    for (TickLength& l : t)
        if (l.index == index)
            l.length = length;
    return t;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Pattern,
    ::testing::Values(
        Case{"Millimetres", ticks(0, 40, [](int i) { return mm(i, 3); }), TickScale::Tenths, 3},
        // The 10 mm kind found where its median is the greater: phase 8, not 3.
        Case{"MillimetresLongestAtEight", ticks(0, 40, [](int i) { return mm(i, 8); }),
             TickScale::Tenths, 8},
        Case{"FifthAsLongAsTenth", ticks(0, 30, [](int i) { return i % 5 == 2 ? 18.0 : 10.0; }),
             TickScale::Tenths, 2},
        // Twenty ticks, the least a ruler has: two of each longer kind.
        Case{"TwentyTicks", ticks(0, 20, [](int i) { return mm(i, 0); }), TickScale::Tenths, 0},
        // A broken 5 mm tick of 3 px among 7 of them: still millimetres.
        Case{"OneLongerTickBroken", withBroken(ticks(0, 70, [](int i) { return mm(i, 0); }), 35, 3),
             TickScale::Tenths, 0},
        // Every 5th 10.9 px among ticks of 9: 21 % longer, but by less than the two pixels that a
        // row of noise at either end of a tick makes.
        Case{"LongerByLessThanTwoPixels",
             ticks(0, 40, [](int i) { return i % 5 == 0 ? 10.9 : 9.0; }), std::nullopt, 0},
        Case{"AllEqual", ticks(0, 40, [](int) { return 12.0; }), std::nullopt, 0},
        Case{"EveryFourthLonger", ticks(0, 40, [](int i) { return i % 4 == 0 ? 18.0 : 10.0; }),
             std::nullopt, 0},
        Case{"LengthsAtRandom", ticks(0, 60, [](int i) { return 8.0 + (i * 7919 % 13); }),
             std::nullopt, 0},
        Case{"Sixteenths", ticks(0, 48, [](int i) { return sixteenths(i, 5); }),
             TickScale::Sixteenths, 5},
        // An eighth as long as a quarter: no sixteenths.
        Case{"SixteenthsWithoutQuarters",
             ticks(0, 48, [](int i) { return i % 2 == 0 ? 14.0 : 10.0; }), std::nullopt, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
