#include "ruler/tick_tracks.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include <opencv2/imgproc.hpp>

namespace {

// How far to either side the ground beside a mark is looked for, and the widest mark taken.
constexpr int kSide = 12;
constexpr int kMaxWidth = 16;
// A mark continues a track from the row before (or the one before that) within this distance.
constexpr double kLinkDistance = 1.5;
constexpr int kRowGap = 2;
constexpr double kMaxSlope = 0.35;
// Evenly spaced: each gap within 20 % of the mean gap so far; at least kRunMarks marks, 2.5 to
// 260 pixels apart (the 5 mm ticks alone, at 48 px/mm), each narrower than 0.6 of the gap.
constexpr int kRunMarks = 5;
constexpr double kGapTolerance = 0.2;
constexpr double kMinGap = 2.5;
constexpr double kMaxGap = 260;
constexpr double kWidthPerGap = 0.6;
// The least contrast of a mark: 5 times the noise of the picture's pixels, at least 8 levels.
constexpr double kNoiseFactor = 5;
constexpr double kMinDepth = 8;

struct Mark {
    float x;
    float depth;
    float width;
    bool bright;
    int track;
};

struct Building {
    bool bright;
    int firstRow, lastRow;
    double n = 0, sy = 0, sx = 0, syy = 0, sxy = 0;
    double depthSum = 0, widthSum = 0;
    float lastX;
    std::vector<float> depths;  // by row from firstRow, 0 for a row without a mark
    int periodicRows = 0;
    int lastPeriodicRow = -1;

    double slope() const {
        const double d = n * syy - sy * sy;
        if (n < 3 || d <= 0)
            return 0;
        return std::clamp((n * sxy - sx * sy) / d, -kMaxSlope, kMaxSlope);
    }
    double predicted(int row) const { return lastX + slope() * (row - lastRow); }
    void add(int row, const Mark& m) {
        n += 1;
        sy += row;
        sx += m.x;
        syy += double(row) * row;
        sxy += double(row) * m.x;
        depthSum += m.depth;
        widthSum += m.width;
        lastX = m.x;
        lastRow = row;
        depths.resize(static_cast<std::size_t>(row - firstRow + 1), 0.0f);
        depths.back() = m.depth;
    }
};

class Groups {
public:
    int add() {
        parent_.push_back(static_cast<int>(parent_.size()));
        return parent_.back();
    }
    int find(int i) {
        while (parent_[i] != i) {
            parent_[i] = parent_[parent_[i]];
            i = parent_[i];
        }
        return i;
    }
    void join(int a, int b) {
        a = find(a);
        b = find(b);
        if (a != b)
            parent_[std::max(a, b)] = std::min(a, b);
    }

private:
    std::vector<int> parent_;
};

// The noise of single pixels: from the median step between neighbours across a sample of rows.
double pixelNoise(const cv::Mat& grey) {
    std::vector<int> histogram(256, 0);
    const int step = std::max(1, grey.rows / 200);
    for (int y = 0; y < grey.rows; y += step) {
        const uchar* row = grey.ptr<uchar>(y);
        for (int x = 1; x < grey.cols; ++x)
            ++histogram[static_cast<std::size_t>(std::abs(row[x] - row[x - 1]))];
    }
    const long long total = std::accumulate(histogram.begin(), histogram.end(), 0LL);
    long long seen = 0;
    for (int d = 0; d < 256; ++d) {
        seen += histogram[static_cast<std::size_t>(d)];
        if (2 * seen >= total)
            // The difference of two pixels of noise sigma has a median of 0.954 sigma.
            return (d + 0.5) / 0.954;
    }
    return 0;
}

// Marks of row `y`: local extremes standing out from the ground on both sides, among the pixels
// `candidate` says stand out enough.
void findMarks(const uchar* v, const uchar* candidate, const uchar* maxLeft, const uchar* maxRight,
               const uchar* minLeft, const uchar* minRight, int width, double threshold,
               std::vector<Mark>& marks) {
    marks.clear();
    for (int x = 1; x + 1 < width; ++x) {
        if (!candidate[x])
            continue;
        const int here = v[x];
        bool bright;
        double depth;
        if (here < v[x - 1] && here <= v[x + 1]) {
            depth = std::min(maxLeft[x], maxRight[x]) - here;
            bright = false;
        } else if (here > v[x - 1] && here >= v[x + 1]) {
            depth = here - std::max(minLeft[x], minRight[x]);
            bright = true;
        } else {
            continue;
        }
        if (depth < threshold)
            continue;
        // The width at half the contrast, and its middle: the place of a wide tick, whose flat
        // bottom may hold several minima of the noise.
        const double half = depth / 2;
        const auto excess = [&](int i) { return bright ? here - v[i] : v[i] - here; };
        int left = 0, right = 0;
        while (left < kSide && x - left - 1 >= 0 && excess(x - left - 1) < half)
            ++left;
        while (right < kSide && x + right + 1 < width && excess(x + right + 1) < half)
            ++right;
        const int markWidth = 1 + left + right;
        if (markWidth > kMaxWidth)
            continue;
        // The crossings of half the contrast, between the last pixel within and the first beyond.
        const auto crossing = [&](int inside, int outside) {
            const double a = excess(inside), b = excess(outside);
            return inside + (outside - inside) * (b > a ? (half - a) / (b - a) : 0.5);
        };
        const double from = x - left - 1 >= 0 ? crossing(x - left, x - left - 1) : x - left;
        const double to = x + right + 1 < width ? crossing(x + right, x + right + 1) : x + right;
        const Mark m{static_cast<float>((from + to) / 2), static_cast<float>(depth),
                     static_cast<float>(to - from), bright, -1};
        // One mark to a dip: of two within each other's half width, the deeper.
        if (!marks.empty() && marks.back().bright == bright &&
            m.x - marks.back().x < std::max(m.width, marks.back().width) / 2) {
            if (m.depth > marks.back().depth)
                marks.back() = m;
            continue;
        }
        marks.push_back(m);
    }
}

}  // namespace

std::vector<TickTrack> findTickTracks(const cv::Mat& input) {
    if (input.rows < kMinTrackRows || input.cols < 3)
        return {};
    // Smoothed down the rows, along the ticks: the noise drops, a tick's contrast does not.
    cv::Mat grey;
    cv::GaussianBlur(input, grey, cv::Size(1, 3), 0, 0, cv::BORDER_REPLICATE);
    const double threshold = std::max(kMinDepth, kNoiseFactor * pixelNoise(grey));
    cv::Mat maxLeft, maxRight, minLeft, minRight;
    const cv::Mat side = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(kSide + 1, 1));
    cv::dilate(grey, maxLeft, side, cv::Point(kSide, 0), 1, cv::BORDER_REPLICATE);
    cv::dilate(grey, maxRight, side, cv::Point(0, 0), 1, cv::BORDER_REPLICATE);
    cv::erode(grey, minLeft, side, cv::Point(kSide, 0), 1, cv::BORDER_REPLICATE);
    cv::erode(grey, minRight, side, cv::Point(0, 0), 1, cv::BORDER_REPLICATE);
    // The pixels darker (or lighter) than the ground on both sides by the threshold, found in
    // whole rows at once: the few that may be marks.
    cv::Mat ground, darker, lighter;
    cv::min(maxLeft, maxRight, ground);
    cv::subtract(ground, grey, darker);
    cv::max(minLeft, minRight, ground);
    cv::subtract(grey, ground, lighter);
    const double level = std::ceil(threshold);
    cv::Mat candidates = (darker >= level) | (lighter >= level);

    std::vector<Building> tracks;
    Groups groups;
    std::vector<int> open;  // tracks that may still continue
    std::vector<Mark> marks;
    std::vector<std::pair<double, int>> predictions;
    std::vector<char> taken;
    for (int y = 0; y < grey.rows; ++y) {
        findMarks(grey.ptr<uchar>(y), candidates.ptr<uchar>(y), maxLeft.ptr<uchar>(y),
                  maxRight.ptr<uchar>(y), minLeft.ptr<uchar>(y), minRight.ptr<uchar>(y), grey.cols,
                  threshold, marks);

        // Each mark continues the nearest open track of its kind within reach, or starts one.
        open.erase(std::remove_if(open.begin(), open.end(),
                                  [&](int t) { return y - tracks[t].lastRow > kRowGap; }),
                   open.end());
        predictions.clear();
        for (int t : open)
            predictions.emplace_back(tracks[t].predicted(y), t);
        std::sort(predictions.begin(), predictions.end());
        taken.assign(predictions.size(), 0);
        for (Mark& m : marks) {
            auto it = std::lower_bound(predictions.begin(), predictions.end(),
                                       std::make_pair(m.x - kLinkDistance, -1));
            int best = -1;
            double bestDistance = kLinkDistance;
            for (; it != predictions.end() && it->first <= m.x + kLinkDistance; ++it) {
                const std::size_t i = static_cast<std::size_t>(it - predictions.begin());
                const double d = std::abs(it->first - m.x);
                if (!taken[i] && tracks[it->second].bright == m.bright && d <= bestDistance) {
                    best = static_cast<int>(i);
                    bestDistance = d;
                }
            }
            if (best >= 0) {
                taken[static_cast<std::size_t>(best)] = 1;
                m.track = predictions[static_cast<std::size_t>(best)].second;
            } else {
                m.track = static_cast<int>(tracks.size());
                Building b;
                b.bright = m.bright;
                b.firstRow = y;
                b.lastRow = y;
                b.lastX = m.x;
                tracks.push_back(b);
                groups.add();
                open.push_back(m.track);
            }
            tracks[static_cast<std::size_t>(m.track)].add(y, m);
        }

        // Rows of evenly spaced marks of one kind join their tracks into a group.
        for (const bool bright : {false, true}) {
            std::vector<const Mark*> row;
            for (const Mark& m : marks)
                if (m.bright == bright)
                    row.push_back(&m);
            std::size_t i = 0;
            while (i + 1 < row.size()) {
                std::size_t j = i + 1;
                double gapSum = row[j]->x - row[i]->x;
                const auto fits = [&](const Mark* m, double gap) {
                    return m->width < kWidthPerGap * gap;
                };
                if (gapSum < kMinGap || gapSum > kMaxGap || !fits(row[i], gapSum) ||
                    !fits(row[j], gapSum)) {
                    ++i;
                    continue;
                }
                while (j + 1 < row.size()) {
                    const double mean = gapSum / double(j - i);
                    const double gap = row[j + 1]->x - row[j]->x;
                    if (std::abs(gap - mean) > kGapTolerance * mean || !fits(row[j + 1], mean))
                        break;
                    gapSum += gap;
                    ++j;
                }
                if (j - i + 1 >= std::size_t(kRunMarks)) {
                    for (std::size_t k = i; k <= j; ++k) {
                        Building& t = tracks[static_cast<std::size_t>(row[k]->track)];
                        if (t.lastPeriodicRow != y) {
                            t.lastPeriodicRow = y;
                            ++t.periodicRows;
                        }
                        if (k > i)
                            groups.join(row[k - 1]->track, row[k]->track);
                    }
                    i = j;
                } else {
                    ++i;
                }
            }
        }
    }

    std::vector<TickTrack> found;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const Building& b = tracks[i];
        if (b.lastRow - b.firstRow + 1 < kMinTrackRows)
            continue;
        TickTrack t;
        t.bright = b.bright;
        // Its ends where its contrast falls below half its typical one: the blur of the picture
        // and of the smoothing down the rows would lengthen it otherwise.
        std::vector<float> sorted = b.depths;
        std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
        const float half = sorted[sorted.size() / 2] / 2;
        int first = 0, last = static_cast<int>(b.depths.size()) - 1;
        while (first < last && b.depths[static_cast<std::size_t>(first)] < half)
            ++first;
        while (last > first && b.depths[static_cast<std::size_t>(last)] < half)
            --last;
        t.firstRow = b.firstRow + first;
        t.lastRow = b.firstRow + last;
        if (t.rows() < kMinTrackRows)
            continue;
        t.points = static_cast<int>(b.n);
        t.yMean = b.sy / b.n;
        t.xMean = b.sx / b.n;
        t.slope = b.slope();
        t.depth = b.depthSum / b.n;
        t.width = b.widthSum / b.n;
        t.periodicRows = b.periodicRows;
        t.group = groups.find(static_cast<int>(i));
        found.push_back(t);
    }
    return found;
}
