#pragma once
// The longest path through a skeleton one pixel wide, from one end to the other.

#include <vector>

#include <opencv2/core.hpp>

// The pixels, in order, of the longest of the shortest paths between two pixels of `skeleton`
// (CV_8U, non-zero on it; outermost rows and columns 0), steps to the 8 neighbours counting 1
// straight and √2 diagonally. On a tree that is its longest path. Only the part of the skeleton
// connected to its first pixel counts. Empty for an empty skeleton.
std::vector<cv::Point> longestSkeletonPath(const cv::Mat& skeleton);
