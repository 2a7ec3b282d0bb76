#pragma once
// The local background of a whole picture, the ground its objects lie on (the paper where paper
// shows, a dark panel over the panel, a shading across the sheet), and which pixels stand out
// from it, darker or lighter. For finding every object of a picture at once.

#include <QImage>
#include <QRect>
#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>

#include "autolength/picture_window.h"

class LocalBackground {
public:
    // What a pixel of `classes` is.
    enum Class : uchar { Ground = 0, Darker = 1, Lighter = 2 };

    // Tiles of kTile x kTile pixels: each one's commonest level is the ground there, unless an
    // object covers it; objects up to kObjectScale pixels across are taken out of the ground.
    static constexpr int kTile = 64;
    static constexpr int kObjectScale = 768;

    // Only the grid is made here; `picture` is read by sampleTileRow and classes (as loaded
    // where marks were drawn into it, as a press reads it), and it and `asLoaded` must outlive
    // this object.
    explicit LocalBackground(const QImage& picture, const LoadedPixels* asLoaded = nullptr);

    int tileRows() const { return rows_; }
    // Reads the samples of one row of tiles. Rows may be sampled on several threads at once.
    void sampleTileRow(int row);
    // Once every row is sampled: the ground, and the contrast that stands out from it.
    void finish();

    // The difference from the ground a pixel needs to stand out: six times the spread of the
    // paper's grain, at least 16 grey levels (as a press takes it).
    int standOut() const { return standOut_; }
    // The ground's level of each tile (rows x columns of tiles, CV_8U).
    const cv::Mat& ground() const { return ground_; }

    // The class of each pixel of `rect` (on the picture): its grey level (luma, smoothed over
    // 3 x 3 pixels, as a press reads the picture) against the ground there. The same pixel gets
    // the same class whatever the rectangle around it. Safe on several threads at once.
    cv::Mat classes(const QRect& rect) const;

private:
    const QImage& picture_;
    PicturePixels pixels_;  // the picture as a press reads it
    int cols_ = 0, rows_ = 0;
    cv::Mat modes_;                     // CV_8U, each tile's commonest level
    std::vector<std::uint8_t> spread_;  // per tile: a histogram of the grain's deviations
    cv::Mat ground_;
    int standOut_ = 16;
};
