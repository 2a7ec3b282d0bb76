#pragma once
// Objects that touch cut apart where they meet: a region split at each neck narrower than both
// parts it joins, by flooding its distance transform from the widest points down (a watershed
// whose basins merge unless the pass between them is narrow).

#include <vector>

#include <opencv2/core.hpp>

// A pass between two parts counts as a neck when its half width is below this share of the
// narrower part's widest half width, less kNeckSlack pixels (a distance transform's steps along
// an even body are a pixel or so).
inline constexpr double kNeck = 0.75;
inline constexpr double kNeckSlack = 1;

struct MaskPieces {
    cv::Mat labels;  // CV_32S: the piece of each pixel of the mask, 1 on; 0 off the mask
    int count = 0;
    // Per piece (index label - 1): its widest half width and its pixels.
    std::vector<float> widest;
    std::vector<int> area;
    // Pieces of at least this half width and area are objects; smaller ones (a blob where two
    // legs cross) are never cut off.
    static constexpr float kObjectHalfWidth = 2.5f;
    static constexpr int kObjectArea = 20;
    bool isObject(int label) const {
        return widest[static_cast<std::size_t>(label - 1)] >= kObjectHalfWidth &&
               area[static_cast<std::size_t>(label - 1)] >= kObjectArea;
    }
};

// The pieces of `mask` (CV_8U, non-zero on it) with `distance` its distance transform (CV_32F):
// every pass between two parts whose half width is below kNeck of the narrower part's widest
// half width (less kNeckSlack) separates them. Parts narrower than MaskPieces::kObjectHalfWidth
// join whatever they meet first.
MaskPieces piecesAtNecks(const cv::Mat& mask, const cv::Mat& distance);
