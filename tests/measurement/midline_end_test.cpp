// A midline's end dragged: cut back along the midline, or carried on straight beyond its end.
// Expected midlines worked out by hand on an L of (0, 0) - (100, 0) - (100, 100).

#include <gtest/gtest.h>

#include <QPointF>
#include <vector>

#include "measurement/midline_end.h"

namespace {

// The bend is at (100, 0) and each leg is 100 long, so the whole midline measures 200 and an
// expected length can be read off as a sum of legs.
const std::vector<QPointF> kL{{0, 0}, {100, 0}, {100, 100}};

// `first` picks the end that is dragged to `to`: the front point when true, the back point when
// false. `length` is checked apart from the points.
struct Case {
    const char* what;
    bool first;
    QPointF to;
    std::vector<QPointF> expected;
    double length;
};

TEST(MidlineEnd, MovesTheEndDraggedAlongTheMidlineOrStraightOn) {
    // Beyond an end the drag adds one straight piece: (100, 100) to (130, 140) is 30 across and 40
    // down, so 50 more. Otherwise the end lands on the nearest midline point: (60, 5) is 5 from
    // the first leg and 40 from the second, so it becomes (60, 0) and the bend is dropped. A
    // result under one pixel long leaves the midline unchanged.
    const std::vector<Case> cases{
        {"last end beyond it: a straight piece on",
         false,
         {150, 100},
         {{0, 0}, {100, 0}, {100, 100}, {150, 100}},
         250},
        {"last end beyond it, off to the side",
         false,
         {130, 140},
         {{0, 0}, {100, 0}, {100, 100}, {130, 140}},
         250},
        {"last end back along its own piece", false, {104, 40}, {{0, 0}, {100, 0}, {100, 40}}, 140},
        {"last end back past the bend", false, {60, 5}, {{0, 0}, {60, 0}}, 60},
        {"first end before it", true, {-30, 0}, {{-30, 0}, {0, 0}, {100, 0}, {100, 100}}, 230},
        {"first end along the midline", true, {25, -3}, {{25, 0}, {100, 0}, {100, 100}}, 175},
        {"first end past the bend", true, {97, 30}, {{100, 30}, {100, 100}}, 70},
        {"onto the other end: shorter than a pixel, as it was", false, {0.2, 0.3}, kL, 200},
    };
    for (const Case& c : cases) {
        const std::vector<QPointF> moved = movedMidlineEnd(kL, c.first, c.to);
        // The loop below indexes both lists by i, so a difference in size has to stop the test
        // here.
        ASSERT_EQ(moved.size(), c.expected.size()) << c.what;
        for (std::size_t i = 0; i < moved.size(); ++i) {
            EXPECT_NEAR(moved[i].x(), c.expected[i].x(), 1e-9) << c.what << " point " << i;
            EXPECT_NEAR(moved[i].y(), c.expected[i].y(), 1e-9) << c.what << " point " << i;
        }
        EXPECT_NEAR(polylineLength(moved), c.length, 1e-9) << c.what;
    }
}

TEST(MidlineEnd, ADraggedEndCanBeDraggedAgain) {
    // On, then back along the piece just added, then back past where it began.
    std::vector<QPointF> m = movedMidlineEnd(kL, false, {100, 160});
    // The second leg now runs on to (100, 160): 100 + 160.
    EXPECT_NEAR(polylineLength(m), 260, 1e-9);
    m = movedMidlineEnd(m, false, {90, 130});
    // (90, 130) lands on the added piece at (100, 130): 100 + 130.
    EXPECT_NEAR(polylineLength(m), 230, 1e-9);
    m = movedMidlineEnd(m, false, {50, 10});
    // (50, 10) is nearest to (50, 0) on the first leg, so the bend and both later points go.
    EXPECT_NEAR(polylineLength(m), 50, 1e-9);
    EXPECT_EQ(m.front(), QPointF(0, 0)) << "the other end never moves";
}

}  // namespace
