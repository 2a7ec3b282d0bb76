#pragma once
// Tick marks in a grey picture whose rows cross them (ticks standing within some 15 degrees of
// upright): the narrow dips of each row (or peaks, for light marks on dark), joined from row to
// row into tracks, one a tick; and the tracks that stood in a row of at least five evenly spaced
// marks of the same kind, joined into groups.

#include <vector>

#include <opencv2/core.hpp>

struct TickTrack {
    bool bright = false;  // a peak (light on dark), not a dip
    int firstRow = 0;
    int lastRow = 0;
    int points = 0;  // rows with a mark of it
    // The straight line through its marks: x = xMean + slope (y - yMean).
    double xMean = 0;
    double yMean = 0;
    double slope = 0;
    double depth = 0;  // mean contrast to the ground beside it, grey levels
    double width = 0;  // mean width at half that contrast, pixels
    // The rows in which it stood in a row of evenly spaced marks, and the group of tracks it did
    // so with (the same number for every track of one group).
    int periodicRows = 0;
    int group = -1;

    int rows() const { return lastRow - firstRow + 1; }
};

// The tracks of `grey` (CV_8UC1) of at least kMinTrackRows rows; those that never stood in a row of
// evenly spaced marks have periodicRows 0 and a group of their own.
std::vector<TickTrack> findTickTracks(const cv::Mat& grey);

inline constexpr int kMinTrackRows = 4;
