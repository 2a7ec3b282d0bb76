#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "autolength/skeleton_path.h"
#include "autolength/thinning.h"

namespace {

// No 2 x 2 block of the skeleton is all on it: one pixel wide.
bool onePixelWide(const cv::Mat& m) {
    for (int y = 0; y + 1 < m.rows; ++y)
        for (int x = 0; x + 1 < m.cols; ++x)
            if (m.at<uchar>(y, x) && m.at<uchar>(y + 1, x) && m.at<uchar>(y, x + 1) &&
                m.at<uchar>(y + 1, x + 1))
                return false;
    return true;
}

int pieces(const cv::Mat& m, int connectivity) {
    cv::Mat labels;
    return cv::connectedComponents(m, labels, connectivity) - 1;
}

TEST(Thinning, ABarBecomesALineAlongItsMiddle) {
    cv::Mat m = cv::Mat::zeros(40, 120, CV_8U);
    cv::rectangle(m, cv::Rect(10, 14, 100, 11), cv::Scalar(255), cv::FILLED);
    thinToSkeleton(m);
    EXPECT_TRUE(onePixelWide(m));
    EXPECT_EQ(pieces(m, 8), 1);
    // Along the middle row, 14 + 5, over most of the bar's length.
    int onMiddle = 0;
    for (int x = 10; x < 110; ++x)
        onMiddle += m.at<uchar>(19, x) != 0 ? 1 : 0;
    EXPECT_GE(onMiddle, 80);
    for (int y = 0; y < m.rows; ++y) {
        for (int x = 0; x < m.cols; ++x) {
            if (m.at<uchar>(y, x)) {
                EXPECT_TRUE(x >= 10 && x < 110 && y >= 14 && y < 25) << x << ", " << y;
            }
        }
    }
}

TEST(Thinning, ARingKeepsItsHoleAndADiagonalStaysInOnePiece) {
    cv::Mat ring = cv::Mat::zeros(80, 80, CV_8U);
    cv::circle(ring, {40, 40}, 30, cv::Scalar(255), cv::FILLED);
    cv::circle(ring, {40, 40}, 18, cv::Scalar(0), cv::FILLED);
    thinToSkeleton(ring);
    EXPECT_TRUE(onePixelWide(ring));
    EXPECT_EQ(pieces(ring, 8), 1);
    cv::Mat off;
    cv::bitwise_not(ring, off);
    EXPECT_EQ(pieces(off, 4), 2);  // outside and the hole
    EXPECT_GT(cv::countNonZero(ring), 100);

    // Two pixels thick, at 45 degrees: the pair that thins away in some algorithms.
    cv::Mat diagonal = cv::Mat::zeros(40, 40, CV_8U);
    for (int i = 3; i < 36; ++i) {
        diagonal.at<uchar>(i, i) = 255;
        diagonal.at<uchar>(i, i + 1) = 255;
    }
    thinToSkeleton(diagonal);
    EXPECT_EQ(pieces(diagonal, 8), 1);
    EXPECT_GE(cv::countNonZero(diagonal), 30);
}

TEST(SkeletonPath, RunsBetweenTheTwoEndsFurthestApart) {
    // An L: 60 pixels across, then 30 down, and a spur of 10 up from its corner's left.
    cv::Mat m = cv::Mat::zeros(50, 80, CV_8U);
    cv::line(m, {5, 10}, {65, 10}, cv::Scalar(255));
    cv::line(m, {65, 10}, {65, 40}, cv::Scalar(255));
    cv::line(m, {30, 10}, {30, 1}, cv::Scalar(255));
    const std::vector<cv::Point> path = longestSkeletonPath(m);
    // 61 across and 30 down, less the corner: a shortest path steps across it diagonally.
    ASSERT_EQ(path.size(), 61u + 30u - 1u);
    const cv::Point a = path.front(), b = path.back();
    EXPECT_TRUE((a == cv::Point(5, 10) && b == cv::Point(65, 40)) ||
                (b == cv::Point(5, 10) && a == cv::Point(65, 40)));
    for (std::size_t i = 1; i < path.size(); ++i)
        EXPECT_LE(std::abs(path[i].x - path[i - 1].x) + std::abs(path[i].y - path[i - 1].y), 2);
    EXPECT_TRUE(longestSkeletonPath(cv::Mat::zeros(10, 10, CV_8U)).empty());
}

}  // namespace
