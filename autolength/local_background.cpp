#include "autolength/local_background.h"

#include <QSysInfo>
#include <algorithm>
#include <array>
#include <cmath>

#include <opencv2/imgproc.hpp>

namespace {

// Deviations of the grain counted up to this many grey levels (further is no grain), and how many
// smoothed samples per tile they are taken from.
constexpr int kSpreadBins = 25;
constexpr int kSpreadSamples = 4;  // per side of a tile
constexpr int kMinContrast = 16;
// A tile whose level lies within this of the ground around it shows the ground (paper shaded,
// as a press takes its background within as much of the sheet's level).
constexpr int kGroundBand = 48;

// OpenCV's own fixed-point luma weights, so that samples agree with cvtColor.
int luma(int r, int g, int b) {
    return (r * 4899 + g * 9617 + b * 1868 + 8192) >> 14;
}

int lumaAt(const QImage& picture, int x, int y) {
    const uchar* row = picture.constScanLine(y);
    switch (picture.format()) {
        case QImage::Format_RGB888: {
            const uchar* p = row + 3 * x;
            return luma(p[0], p[1], p[2]);
        }
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
        case QImage::Format_ARGB32_Premultiplied: {
            const QRgb p = reinterpret_cast<const QRgb*>(row)[x];
            return luma(qRed(p), qGreen(p), qBlue(p));
        }
        case QImage::Format_Grayscale8:
            return row[x];
        default: {
            const QRgb p = picture.pixel(x, y);
            return luma(qRed(p), qGreen(p), qBlue(p));
        }
    }
}

// The luma of `rect` of `picture`, read in place where the format allows.
cv::Mat lumaOf(const QImage& picture, const QRect& rect) {
    const auto rows = [&](int type, int bytesPerPixel) {
        // Only read: cv::Mat wants a non-const pointer.
        uchar* first = const_cast<uchar*>(picture.constScanLine(rect.top())) +
                       static_cast<std::ptrdiff_t>(bytesPerPixel) * rect.left();
        return cv::Mat(rect.height(), rect.width(), type, first,
                       static_cast<std::size_t>(picture.bytesPerLine()));
    };
    cv::Mat grey;
    switch (picture.format()) {
        case QImage::Format_RGB888:
            cv::cvtColor(rows(CV_8UC3, 3), grey, cv::COLOR_RGB2GRAY);
            break;
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
        case QImage::Format_ARGB32_Premultiplied:
            cv::cvtColor(rows(CV_8UC4, 4), grey,
                         QSysInfo::ByteOrder == QSysInfo::LittleEndian ? cv::COLOR_BGRA2GRAY
                                                                       : cv::COLOR_RGBA2GRAY);
            break;
        case QImage::Format_Grayscale8:
            grey = rows(CV_8UC1, 1).clone();
            break;
        default: {
            const QImage part = picture.copy(rect).convertToFormat(QImage::Format_RGB888);
            const cv::Mat wrapped(part.height(), part.width(), CV_8UC3,
                                  const_cast<uchar*>(part.constBits()),
                                  static_cast<std::size_t>(part.bytesPerLine()));
            cv::cvtColor(wrapped, grey, cv::COLOR_RGB2GRAY);
            break;
        }
    }
    return grey;
}

// The luma at (x, y) smoothed over 3 x 3 pixels as cv::GaussianBlur does it, the picture's edge
// replicated.
int smoothedLumaAt(const QImage& picture, int x, int y) {
    static constexpr int kWeight[3] = {1, 2, 1};
    int sum = 0;
    for (int j = -1; j <= 1; ++j) {
        const int yy = std::clamp(y + j, 0, picture.height() - 1);
        for (int i = -1; i <= 1; ++i) {
            const int xx = std::clamp(x + i, 0, picture.width() - 1);
            sum += kWeight[j + 1] * kWeight[i + 1] * lumaAt(picture, xx, yy);
        }
    }
    return (sum + 8) >> 4;
}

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

LocalBackground::LocalBackground(const QImage& picture) : picture_(picture) {
    cols_ = std::max(1, (picture.width() + kTile - 1) / kTile);
    rows_ = std::max(1, (picture.height() + kTile - 1) / kTile);
    modes_ = cv::Mat::zeros(rows_, cols_, CV_8U);
    spread_.assign(static_cast<std::size_t>(rows_) * cols_ * kSpreadBins, 0);
}

void LocalBackground::sampleTileRow(int row) {
    const int y0 = row * kTile;
    const int y1 = std::min(picture_.height(), y0 + kTile);
    for (int col = 0; col < cols_; ++col) {
        const int x0 = col * kTile;
        const int x1 = std::min(picture_.width(), x0 + kTile);
        // Every second pixel of every second row: a thousand samples.
        std::array<int, 256> histogram{};
        for (int y = y0; y < y1; y += 2)
            for (int x = x0; x < x1; x += 2)
                ++histogram[static_cast<std::size_t>(lumaAt(picture_, x, y))];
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
        // The grain: how far smoothed levels lie from the tile's own, as the pixels are compared.
        std::uint8_t* spread =
            spread_.data() + (static_cast<std::size_t>(row) * cols_ + col) * kSpreadBins;
        const int stepX = std::max(1, (x1 - x0) / kSpreadSamples);
        const int stepY = std::max(1, (y1 - y0) / kSpreadSamples);
        for (int y = y0 + stepY / 2; y < y1; y += stepY) {
            for (int x = x0 + stepX / 2; x < x1; x += stepX) {
                const int d = std::abs(smoothedLumaAt(picture_, x, y) - mode);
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
    const QRect read = rect.adjusted(-1, -1, 1, 1) & picture_.rect();
    cv::Mat grey = lumaOf(picture_, read);
    cv::GaussianBlur(grey, grey, cv::Size(3, 3), 0, 0, cv::BORDER_REPLICATE);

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
