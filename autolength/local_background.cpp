#include "autolength/local_background.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "autolength/picture_window.h"

namespace {

// Deviations of the grain counted up to this many grey levels (further is no grain), taken from
// smoothed samples this many pixels apart along two rows of each tile.
constexpr int kSpreadBins = 25;
constexpr int kSpreadStep = 4;
constexpr int kMinContrast = 16;
// A tile whose level lies within this of the ground around it shows the ground (paper shaded,
// as a press takes its background within as much of the sheet's level).
constexpr int kGroundBand = 48;

// Where a pixel coordinate lies between the centres of the tiles: the two tiles either side
// and the share (of 256) of the second.
struct Between {
    int first = 0, second = 0, share = 0;
};

Between between(int pixel, int tiles) {
    const double at = (pixel + 0.5) / LocalBackground::kTile - 0.5;
    Between b;
    if (at <= 0 || tiles == 1)
        return b;
    b.first = std::min(static_cast<int>(at), tiles - 1);
    b.second = std::min(b.first + 1, tiles - 1);
    b.share = b.second == b.first ? 0 : static_cast<int>(std::lround((at - b.first) * 256));
    return b;
}

}  // namespace

LocalBackground::LocalBackground(const QImage& picture, const LoadedPixels* asLoaded)
    : picture_(picture), pixels_{picture, asLoaded} {
    cols_ = std::max(1, (picture.width() + kTile - 1) / kTile);
    rows_ = std::max(1, (picture.height() + kTile - 1) / kTile);
    modes_ = cv::Mat::zeros(rows_, cols_, CV_8U);
    spread_.assign(static_cast<std::size_t>(rows_) * cols_ * kSpreadBins, 0);
}

void LocalBackground::sampleTileRow(int row) {
    const int y0 = row * kTile;
    const int y1 = std::min(picture_.height(), y0 + kTile);
    // Every second pixel of every second row (a thousand samples a tile), read as a press reads
    // the picture.
    const cv::Mat samples = sampledGrey(pixels_, QRect(0, y0, picture_.width(), y1 - y0), 2);
    // The grain: smoothed levels along a quarter and three quarters down the tiles, as the pixels
    // are compared.
    std::vector<cv::Mat> smoothed;
    for (const int y : {y0 + (y1 - y0) / 4, y0 + 3 * (y1 - y0) / 4}) {
        const QRect strip = QRect(0, y - 1, picture_.width(), 3) & picture_.rect();
        smoothed.push_back(smoothedGrey(pixels_, strip).row(y - strip.top()));
    }
    constexpr int kSamplesAcross = kTile / 2;
    for (int col = 0; col < cols_; ++col) {
        std::array<int, 256> histogram{};
        const int from = col * kSamplesAcross;
        const int to = std::min(samples.cols, from + kSamplesAcross);
        for (int j = 0; j < samples.rows; ++j) {
            const uchar* s = samples.ptr<uchar>(j);
            for (int i = from; i < to; ++i)
                ++histogram[s[i]];
        }
        // The peak of the histogram smoothed over 5 levels.
        int mode = 0, best = -1;
        for (int level = 0; level < 256; ++level) {
            int count = 0;
            for (int l = std::max(0, level - 2); l <= std::min(255, level + 2); ++l)
                count += histogram[static_cast<std::size_t>(l)];
            if (count > best) {
                best = count;
                mode = level;
            }
        }
        modes_.at<uchar>(row, col) = static_cast<uchar>(mode);
        std::uint8_t* spread =
            spread_.data() + (static_cast<std::size_t>(row) * cols_ + col) * kSpreadBins;
        const int x1 = std::min(picture_.width(), (col + 1) * kTile);
        for (const cv::Mat& line : smoothed) {
            const uchar* g = line.ptr<uchar>(0);
            for (int x = col * kTile + kSpreadStep / 2; x < x1; x += kSpreadStep) {
                const int d = std::abs(g[x] - mode);
                if (d < kSpreadBins)
                    ++spread[d];
            }
        }
    }
}

void LocalBackground::finish() {
    // Dark objects smaller than the square are filled in by a closing, light ones then taken away
    // by an opening; what is larger (a panel, the dark outside of a dish) stays ground.
    const int side = 2 * ((kObjectScale + 2 * kTile - 1) / (2 * kTile)) + 1;
    const cv::Mat square = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(side, side));
    cv::Mat closed;
    cv::morphologyEx(modes_, closed, cv::MORPH_CLOSE, square);
    cv::morphologyEx(closed, ground_, cv::MORPH_OPEN, square);
    // The grain's spread over the tiles that show the ground itself.
    std::array<std::int64_t, kSpreadBins> h{};
    for (int pass = 0; pass < 2; ++pass) {
        for (int row = 0; row < rows_; ++row) {
            for (int col = 0; col < cols_; ++col) {
                if (pass == 0 &&
                    std::abs(modes_.at<uchar>(row, col) - ground_.at<uchar>(row, col)) > 2)
                    continue;
                const std::uint8_t* spread =
                    spread_.data() + (static_cast<std::size_t>(row) * cols_ + col) * kSpreadBins;
                for (int d = 0; d < kSpreadBins; ++d)
                    h[static_cast<std::size_t>(d)] += spread[d];
            }
        }
        if (h[0] > 0 || pass == 1)
            break;
    }
    std::int64_t band = 0;
    for (std::int64_t c : h)
        band += c;
    std::int64_t seen = h[0];
    int mad = 0;
    while (2 * seen < band && mad < kSpreadBins - 1)
        seen += h[static_cast<std::size_t>(++mad)];
    standOut_ = std::max(kMinContrast, static_cast<int>(std::ceil(6 * 1.4826 * mad)));
    // The ground's level is each tile's own where the tile shows ground, and the mean of its
    // neighbours' where an object covers it, filled in from the tiles around, ring by ring (near
    // the picture's edge the square reaches inwards only: its levels are no guide to a shading
    // steeper there, a vignette).
    cv::Mat known(rows_, cols_, CV_8U);
    for (int row = 0; row < rows_; ++row) {
        for (int col = 0; col < cols_; ++col) {
            const int mode = modes_.at<uchar>(row, col);
            const bool ground = std::abs(mode - ground_.at<uchar>(row, col)) <= kGroundBand;
            known.at<uchar>(row, col) = ground ? 1 : 0;
            if (ground)
                ground_.at<uchar>(row, col) = static_cast<uchar>(mode);
        }
    }
    for (bool more = cv::countNonZero(known) > 0; more;) {
        more = false;
        cv::Mat next = known.clone();
        for (int row = 0; row < rows_; ++row) {
            for (int col = 0; col < cols_; ++col) {
                if (known.at<uchar>(row, col))
                    continue;
                int sum = 0, count = 0;
                for (int r = std::max(0, row - 1); r <= std::min(rows_ - 1, row + 1); ++r) {
                    for (int c = std::max(0, col - 1); c <= std::min(cols_ - 1, col + 1); ++c) {
                        if (known.at<uchar>(r, c)) {
                            sum += ground_.at<uchar>(r, c);
                            ++count;
                        }
                    }
                }
                if (count > 0) {
                    ground_.at<uchar>(row, col) = static_cast<uchar>((sum + count / 2) / count);
                    next.at<uchar>(row, col) = 1;
                } else {
                    more = true;
                }
            }
        }
        known = next;
    }

    spread_.clear();
    spread_.shrink_to_fit();
}

cv::Mat LocalBackground::classes(const QRect& rect) const {
    // A pixel more all round, so that the smoothing sees each pixel's own neighbours.
    const QRect read = rect.adjusted(-1, -1, 1, 1) & picture_.rect();
    const cv::Mat grey = smoothedGrey(pixels_, read);

    const int width = rect.width();
    std::vector<Between> across(static_cast<std::size_t>(width));
    for (int i = 0; i < width; ++i)
        across[static_cast<std::size_t>(i)] = between(rect.left() + i, cols_);
    // Per row: the ground between the two rows of tiles, at each column of tiles (in 1/256
    // levels), and the lowest and highest level of the two.
    std::vector<int> level(static_cast<std::size_t>(cols_));
    std::vector<int> low(static_cast<std::size_t>(cols_)), high(static_cast<std::size_t>(cols_));
    const int so = standOut_;

    cv::Mat out(rect.height(), width, CV_8U);
    for (int j = 0; j < rect.height(); ++j) {
        const int y = rect.top() + j;
        const Between down = between(y, rows_);
        const uchar* top = ground_.ptr<uchar>(down.first);
        const uchar* bottom = ground_.ptr<uchar>(down.second);
        for (int c = 0; c < cols_; ++c) {
            level[c] = top[c] * (256 - down.share) + bottom[c] * down.share;
            low[c] = std::min(top[c], bottom[c]);
            high[c] = std::max(top[c], bottom[c]);
        }
        const uchar* g = grey.ptr<uchar>(y - read.top()) + (rect.left() - read.left());
        uchar* o = out.ptr<uchar>(j);
        for (int i = 0; i < width; ++i) {
            const Between& a = across[static_cast<std::size_t>(i)];
            const int v = g[i];
            const int lo = std::min(low[a.first], low[a.second]);
            const int hi = std::max(high[a.first], high[a.second]);
            if (hi - lo <= so) {
                // Shading: the ground between the tiles' centres.
                const int ground256 =
                    (level[a.first] * (256 - a.share) + level[a.second] * a.share) >> 8;
                o[i] = (v + so) * 256 <= ground256   ? Darker
                       : (v - so) * 256 >= ground256 ? Lighter
                                                     : Ground;
            } else {
                // A step between grounds (the edge of a panel, of a dish): the brightest ground
                // around counts, so that a dark animal beside a dark panel stands out (and so does
                // the panel's own edge, left out with the panel where it runs off the picture).
                o[i] = v + so <= hi ? Darker : v - so >= hi ? Lighter : Ground;
            }
        }
    }
    return out;
}
