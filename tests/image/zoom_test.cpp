#include <gtest/gtest.h>

#include <string>

#include "image/zoom.h"

namespace {

// One axis of a press or of a drawn pixel: at `step`, screen pixel `screen` shows picture pixel
// `picture`. Zoomed in by z a pixel covers z screen pixels; zoomed out by s a screen pixel shows
// every s-th pixel, from 0.
struct MapCase {
    const char* name;
    int step;
    int screen;
    int picture;
};

class ZoomMapping : public ::testing::TestWithParam<MapCase> {};

TEST_P(ZoomMapping, APressHitsThePixelDrawnUnderIt) {
    const MapCase& c = GetParam();
    EXPECT_EQ(Zoom::fromStep(c.step).pictureAt(c.screen), c.picture);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, ZoomMapping,
    ::testing::Values(
        MapCase{"ActualSize", 0, 7, 7}, MapCase{"ActualSizeOrigin", 0, 0, 0},
        MapCase{"TwiceFirstHalf", 1, 14, 7}, MapCase{"TwiceSecondHalf", 1, 15, 7},
        MapCase{"FourTimesLastOfAPixel", 2, 3, 0}, MapCase{"FourTimesFirstOfTheNext", 2, 4, 1},
        MapCase{"FourTimesLastPixelOf400", 2, 1599, 399},
        MapCase{"EightTimes", 3, 8 * 999 + 7, 999}, MapCase{"ThirtyTwoTimes", 5, 32 * 12 + 31, 12},
        MapCase{"HalfOrigin", -1, 0, 0}, MapCase{"Half", -1, 5, 10},
        MapCase{"HalfLastOf400", -1, 199, 398}, MapCase{"Quarter", -2, 3, 12},
        MapCase{"QuarterLastOf400", -2, 99, 396}, MapCase{"Eighth", -3, 49, 392},
        MapCase{"ThirtySecond", -5, 10, 320},
        // Left of or above the area: floor, not truncation.
        MapCase{"TwiceBeforeTheOrigin", 1, -1, -1}, MapCase{"FourTimesBeforeTheOrigin", 2, -5, -2}),
    [](const auto& info) { return std::string(info.param.name); });

struct ScreenCase {
    const char* name;
    int step;
    int picture;
    int screenAt;      // first screen pixel showing it, or its block
    int length;        // picture pixels 0 .. length - 1
    int screenLength;  // screen pixels showing them
};

class ZoomScreen : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(ZoomScreen, WhereAPixelIsDrawnAndHowLongTheAreaIs) {
    const ScreenCase& c = GetParam();
    const Zoom zoom = Zoom::fromStep(c.step);
    EXPECT_EQ(zoom.screenAt(c.picture), c.screenAt);
    EXPECT_EQ(zoom.screenLength(c.length), c.screenLength);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, ZoomScreen,
    ::testing::Values(ScreenCase{"ActualSize", 0, 12, 12, 974, 974},
                      ScreenCase{"FourTimes", 2, 3, 12, 1000, 4000},
                      ScreenCase{"ThirtyTwoTimes", 5, 9920, 317440, 9921, 317472},
                      ScreenCase{"HalfOddPixel", -1, 7, 3, 649, 325},
                      ScreenCase{"QuarterBlockStart", -2, 12, 3, 974, 244},
                      ScreenCase{"QuarterBlockEnd", -2, 15, 3, 976, 244},
                      ScreenCase{"QuarterNextBlock", -2, 16, 4, 977, 245},
                      ScreenCase{"EighthOnePixelMore", -3, 8, 1, 9, 2},
                      ScreenCase{"ThirtySecondOfTheLargeScan", -5, 14030, 438, 9921, 311},
                      ScreenCase{"Empty", -3, 0, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Zoom, LevelsRunFromAThirtySecondToThirtyTwoTimes) {
    EXPECT_TRUE(Zoom().isActualSize());
    EXPECT_EQ(Zoom().step(), 0);
    EXPECT_EQ(Zoom::fromStep(9).step(), 5);
    EXPECT_EQ(Zoom::fromStep(-9).step(), -5);
    EXPECT_EQ(Zoom::fromStep(5).in(), Zoom::fromStep(5));
    EXPECT_EQ(Zoom::fromStep(-5).out(), Zoom::fromStep(-5));
    EXPECT_EQ(Zoom().in(), Zoom::fromStep(1));
    EXPECT_EQ(Zoom().out(), Zoom::fromStep(-1));
    const char* percents[] = {"3.125", "6.25", "12.5", "25",   "50",  "100",
                              "200",   "400",  "800",  "1600", "3200"};
    for (int step = -5; step <= 5; ++step)
        EXPECT_STREQ(Zoom::fromStep(step).percent(), percents[step + 5]) << step;
}

TEST(Zoom, DistancesOnTheScreenInPicturePixels) {
    // Five screen pixels: under a pixel at 800 %, a pixel and a quarter at 400 %, 20 at 1/4.
    EXPECT_EQ(Zoom::fromStep(3).pictureLength(5), 1);
    EXPECT_EQ(Zoom::fromStep(2).pictureLength(5), 2);
    EXPECT_EQ(Zoom::fromStep(2).pictureLength(8), 2);
    EXPECT_EQ(Zoom().pictureLength(5), 5);
    EXPECT_EQ(Zoom::fromStep(-2).pictureLength(5), 20);
    EXPECT_EQ(Zoom::fromStep(-1).pictureLength(0), 0);
    EXPECT_DOUBLE_EQ(Zoom::fromStep(3).pictureScale(), 0.125);
    EXPECT_DOUBLE_EQ(Zoom().pictureScale(), 1);
    EXPECT_DOUBLE_EQ(Zoom::fromStep(-2).pictureScale(), 4);
}

// A zoom step keeps the point at screen pixel `screen`: it lands at `kept`.
struct KeepCase {
    const char* name;
    int from;
    int to;
    int screen;
    int kept;
};

class ZoomKeepsThePoint : public ::testing::TestWithParam<KeepCase> {};

TEST_P(ZoomKeepsThePoint, UnderTheSameScreenPixel) {
    const KeepCase& c = GetParam();
    EXPECT_EQ(Zoom::fromStep(c.from).keepPoint(c.screen, Zoom::fromStep(c.to)), c.kept);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ZoomKeepsThePoint,
    ::testing::Values(
        // Pixel 10 at 100 %: at 200 % it covers 20 and 21; the screen pixel's middle, half a
        // pixel in, lies in 21.
        KeepCase{"ActualSizeToTwice", 0, 1, 10, 21},
        // 21 at 200 % is the second half of pixel 10; three quarters in lies in 43 at 400 %.
        KeepCase{"TwiceToFourTimes", 1, 2, 21, 43}, KeepCase{"FourTimesToTwice", 2, 1, 43, 21},
        KeepCase{"ActualSizeToThirtyTwo", 0, 5, 10, 336},
        // Zooming out the block holding the pixel comes under the mouse: 11 lies in 10..11.
        KeepCase{"ActualSizeToHalf", 0, -1, 11, 5},
        KeepCase{"HalfToQuarter", -1, -2, 5, 2},  // pixel 10 lies in 8..11
        KeepCase{"QuarterToHalf", -2, -1, 2, 4},  // pixel 8
        KeepCase{"HalfToActualSize", -1, 0, 5, 10},
        KeepCase{"HalfToTwice", -1, 1, 5, 21},  // pixel 10, its middle
        KeepCase{"SameLevelStaysPut", 2, 2, 43, 43}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ZoomKeepsThePoint, ThePixelItselfWheneverTheNewLevelShowsEveryPixel) {
    for (int from = -5; from <= 5; ++from) {
        for (int to = 0; to <= 5; ++to) {
            const Zoom a = Zoom::fromStep(from), b = Zoom::fromStep(to);
            for (int screen = 0; screen < 200; ++screen)
                ASSERT_EQ(b.pictureAt(a.keepPoint(screen, b)), a.pictureAt(screen))
                    << from << " -> " << to << " at " << screen;
        }
    }
}

}  // namespace
