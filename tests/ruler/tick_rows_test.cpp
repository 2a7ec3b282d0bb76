#include <gtest/gtest.h>

#include <vector>

#include "ruler/tick_rows.h"

namespace {

// An upright dark track at x from row 100 to 100 + length, in `group`, as the tracker gives one
// that stood in rows of evenly spaced marks.
TickTrack track(double x, int length, int group) {
    TickTrack t;
    t.firstRow = 100;
    t.lastRow = 100 + length - 1;
    t.points = length;
    t.xMean = x;
    t.yMean = 100 + (length - 1) / 2.0;
    t.depth = 150;
    t.width = 2;
    t.periodicRows = length;
    t.group = group;
    return t;
}

std::vector<int> indices(const TickRow& row) {
    std::vector<int> v;
    for (const TickRow::Tick& t : row.ticks)
        v.push_back(t.index);
    return v;
}

// Ticks every 8 px from x = 20; indices `from` to `to` in `group`.
void addTicks(std::vector<TickTrack>& tracks, int from, int to, int group, double shift = 0) {
    for (int i = from; i <= to; ++i)
        tracks.push_back(track(20 + 8 * i + shift, i % 5 == 0 ? 18 : 12, group));
}

TEST(TickRows, PiecesOnOneGridAreOneRow) {
    // Ticks 0..11 and 17..30: something hid 12..16, and the two were found apart.
    std::vector<TickTrack> tracks;
    addTicks(tracks, 0, 11, 1);
    addTicks(tracks, 17, 30, 2);
    const std::vector<TickRow> rows = tickRows(tracks, 20);
    ASSERT_EQ(rows.size(), 1u);
    const TickRow& row = rows.front();
    EXPECT_NEAR(row.pitch, 8, 1e-9);
    EXPECT_NEAR(row.slope, 0, 1e-9);
    std::vector<int> expected;
    for (int i = 0; i <= 30; ++i)
        if (i < 12 || i > 16)
            expected.push_back(i);
    EXPECT_EQ(indices(row), expected);
    EXPECT_NEAR(row.length(row.ticks[5]), 18, 1e-9);
    EXPECT_NEAR(row.length(row.ticks[6]), 12, 1e-9);
}

TEST(TickRows, PiecesOutOfStepStayApart) {
    // The second piece half a pitch off the first one's grid: two rulers, neither of 20.
    std::vector<TickTrack> tracks;
    addTicks(tracks, 0, 11, 1);
    addTicks(tracks, 17, 30, 2, 4);
    EXPECT_TRUE(tickRows(tracks, 20).empty());
    EXPECT_EQ(tickRows(tracks, 12).size(), 2u);
}

TEST(TickRows, APieceOverAnotherBandStaysApart) {
    // The same grid 60 rows lower: the other edge of a ruler, not more of this one.
    std::vector<TickTrack> tracks;
    addTicks(tracks, 0, 11, 1);
    const std::size_t lower = tracks.size();
    addTicks(tracks, 17, 30, 2);
    for (std::size_t i = lower; i < tracks.size(); ++i) {
        tracks[i].firstRow += 60;
        tracks[i].lastRow += 60;
        tracks[i].yMean += 60;
    }
    EXPECT_TRUE(tickRows(tracks, 20).empty());
}

TEST(TickRows, FaintAndRoundTracksAreNoTicks) {
    std::vector<TickTrack> tracks;
    addTicks(tracks, 0, 24, 1);
    // Ghosts halfway between the ticks, a tenth as dark, and a round speck on the grid.
    for (int i = 0; i < 24; ++i) {
        tracks.push_back(track(24 + 8 * i, 12, 1));
        tracks.back().depth = 15;
    }
    tracks.push_back(track(20 + 8 * 25, 4, 1));
    tracks.back().width = 4;
    const std::vector<TickRow> rows = tickRows(tracks, 20);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NEAR(rows.front().pitch, 8, 1e-9);
    EXPECT_EQ(rows.front().ticks.size(), 25u);
}

}  // namespace
