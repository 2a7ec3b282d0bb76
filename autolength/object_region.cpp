#include "autolength/object_region.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "autolength/interruption.h"

namespace {

// The first window reaches this far beyond the press's reach on every side.
constexpr int kFirstMargin = 96;
// A window's background lies within this many grey levels of a level of the picture's background
// (shading, a vignette); further off, a level of the window is no background.
constexpr int kBackgroundBand = 40;
// A later, larger window's background lies within this many levels of the one before.
constexpr int kBackgroundDrift = 12;
// Smaller specks (dust, grain) are passed over: 6 x 6 pixels.
constexpr int kMinArea = 36;
// Candidate specks looked at within reach before giving up.
constexpr int kMaxTries = 16;
// Objects that go on beyond the first window are followed on samples this far apart at most,
// and no further apart than a third of their half width; regions wider than kWideHalfWidth (a
// sheet, a panel) on samples up to kMaxWideSampleStep apart.
constexpr int kMaxSampleStep = 8;
constexpr int kMaxWideSampleStep = 32;
constexpr double kWideHalfWidth = 400;

// What the sensitivity sets: the smallest contrast that stands out, how many times the
// grain's spread a pixel must differ from the background to stand out; and which of what stands
// out is the object's own level: the contrast a quarter of it exceeds by default (the darkest
// part of a body, not the faint blur round its appendages), the median at the highest
// sensitivity (the faint body round a dark gut).
struct Tuning {
    int minContrast = 16;
    double grainFactor = 6;
    double ownQuantile = 0.75;
    double sensitivity = 0;
};

Tuning tuningFor(double sensitivity) {
    const double s = std::clamp(sensitivity, 0.0, 1.0);
    return {static_cast<int>(std::lround(16 - 10 * s)), 6 - 3 * s, 0.75 - 0.25 * s, s};
}

struct Levels {
    int background = 0;
    int standOut = 16;  // contrast a pixel needs to belong to an object
    double grain = 1;   // the spread of the background's grain (a standard deviation)
};

using Histogram = std::array<std::int64_t, 256>;

Histogram histogramOf(const cv::Mat& grey) {
    Histogram h{};
    // Every pixel up to a megapixel; beyond that every second row and column is plenty.
    const int step = grey.total() > (1u << 20) ? 2 : 1;
    for (int y = 0; y < grey.rows; y += step) {
        const uchar* row = grey.ptr<uchar>(y);
        for (int x = 0; x < grey.cols; x += step)
            ++h[row[x]];
    }
    return h;
}

std::int64_t sumOver(const Histogram& h, int from, int to) {
    std::int64_t s = 0;
    for (int l = std::max(0, from); l <= std::min(255, to); ++l)
        s += h[static_cast<std::size_t>(l)];
    return s;
}

std::int64_t totalOf(const Histogram& h) {
    return sumOver(h, 0, 255);
}

// The background at `level` of a window with histogram `h`, and how far a pixel must differ
// from it to stand out (the tuning's factor times the spread of the background's grain, at
// least its smallest contrast); none when too little of the window lies near it. The grain is
// measured within `band` levels of it.
std::optional<Levels> levelsAt(const Histogram& h, int level, const Tuning& tuning, int band) {
    const std::int64_t near = sumOver(h, level - 10, level + 10);
    if (near < std::max<std::int64_t>(50, totalOf(h) / 50))
        return std::nullopt;
    // Median absolute deviation of the background's grain, from the levels near it.
    band = std::clamp(band, 4, 24);
    const std::int64_t inBand = sumOver(h, level - band, level + band);
    std::int64_t seen = h[static_cast<std::size_t>(level)];
    int mad = 0;
    while (2 * seen < inBand && mad < band) {
        ++mad;
        if (level - mad >= 0)
            seen += h[static_cast<std::size_t>(level - mad)];
        if (level + mad <= 255)
            seen += h[static_cast<std::size_t>(level + mad)];
    }
    Levels levels;
    levels.background = level;
    levels.grain = std::max(0.5, 1.4826 * mad);
    levels.standOut = std::max(tuning.minContrast,
                               static_cast<int>(std::ceil(tuning.grainFactor * levels.grain)));
    return levels;
}

// How many pixels of `h` lie within two levels of each level.
std::array<std::int64_t, 256> around2(const Histogram& h) {
    std::array<std::int64_t, 256> s{};
    for (int l = 0; l < 256; ++l)
        s[static_cast<std::size_t>(l)] = sumOver(h, l - 2, l + 2);
    return s;
}

// The backgrounds a window may have, commonest first: the peaks of its histogram that lie near a
// level of the picture's background. At most three.
std::vector<Levels> windowBackgrounds(const cv::Mat& grey, const BackgroundLevels& picture,
                                      const Tuning& tuning) {
    const Histogram h = histogramOf(grey);
    const std::array<std::int64_t, 256> s = around2(h);
    std::vector<int> peaks;
    for (int l = 0; l < 256; ++l) {
        const std::int64_t here = s[static_cast<std::size_t>(l)];
        if (here == 0 || !picture.near(l, kBackgroundBand))
            continue;
        bool peak = true;
        for (int d = -6; d <= 6 && peak; ++d) {
            const int m = l + d;
            if (m < 0 || m > 255 || d == 0)
                continue;
            const std::int64_t other = s[static_cast<std::size_t>(m)];
            peak = d < 0 ? here > other : here >= other;
        }
        if (peak)
            peaks.push_back(l);
    }
    std::sort(peaks.begin(), peaks.end(), [&](int a, int b) {
        return s[static_cast<std::size_t>(a)] > s[static_cast<std::size_t>(b)];
    });
    std::vector<int> kept;
    for (int p : peaks) {
        if (kept.size() < 3 &&
            std::none_of(kept.begin(), kept.end(), [&](int k) { return std::abs(k - p) < 12; }))
            kept.push_back(p);
    }
    std::vector<Levels> result;
    for (int p : kept) {
        int band = 24;
        for (int other : kept) {
            if (other != p)
                band = std::min(band, std::abs(other - p) / 2);
        }
        if (const std::optional<Levels> levels = levelsAt(h, p, tuning, band))
            result.push_back(*levels);
    }
    return result;
}

// The background of a later window: its commonest level near the one before.
std::optional<Levels> backgroundNear(const cv::Mat& grey, int previous, const Tuning& tuning) {
    const Histogram h = histogramOf(grey);
    const std::array<std::int64_t, 256> s = around2(h);
    int best = -1;
    for (int l = std::max(0, previous - kBackgroundDrift);
         l <= std::min(255, previous + kBackgroundDrift); ++l) {
        if (best < 0 || s[static_cast<std::size_t>(l)] > s[static_cast<std::size_t>(best)])
            best = l;
    }
    return levelsAt(h, best, tuning, 24);
}

int contrastOf(int value, int background, bool dark) {
    return dark ? background - value : value - background;
}

cv::Mat emptyMask(const cv::Mat& grey) {
    return cv::Mat::zeros(grey.rows + 2, grey.cols + 2, CV_8U);
}

// Fills into `mask` (two pixels wider and higher than `grey`, as cv::floodFill wants it) the
// 8-connected region around `seed` whose contrast to `background` is at least `level`, and
// returns its area; `bounds` gets its bounding box in `grey`'s pixels.
int fillRegion(const cv::Mat& grey, cv::Mat& mask, cv::Point seed, int background, bool dark,
               int level, cv::Rect& bounds) {
    const int value = grey.at<uchar>(seed);
    const int low = dark ? 0 : std::min(255, background + level);
    const int high = dark ? std::max(0, background - level) : 255;
    cv::Mat image = grey;  // floodFill reads it only: FLOODFILL_MASK_ONLY
    return cv::floodFill(image, mask, seed, cv::Scalar(), &bounds, cv::Scalar(value - low),
                         cv::Scalar(high - value),
                         8 | cv::FLOODFILL_FIXED_RANGE | cv::FLOODFILL_MASK_ONLY | (255 << 8));
}

struct Seed {
    QPoint at;  // full-size pixel
    bool dark = true;
};

// The pixel the object is found from: the press itself when it stands out, or else the nearest
// pixel within reach that does and belongs to more than a speck.
std::optional<Seed> findSeed(const cv::Mat& grey, const QRect& window, const Levels& levels,
                             QPoint press, int reach) {
    if (!window.contains(press))
        return std::nullopt;
    const QPoint p = press - window.topLeft();
    cv::Mat passedOver = emptyMask(grey);
    const auto object = [&](int x, int y) -> std::optional<Seed> {
        const bool dark = grey.at<uchar>(y, x) < levels.background;
        cv::Rect bounds;
        const int area =
            fillRegion(grey, passedOver, {x, y}, levels.background, dark, levels.standOut, bounds);
        if (area >= kMinArea)
            return Seed{window.topLeft() + QPoint(x, y), dark};
        return std::nullopt;
    };
    const auto standsOut = [&](int x, int y) {
        return std::abs(grey.at<uchar>(y, x) - levels.background) >= levels.standOut;
    };
    if (standsOut(p.x(), p.y())) {
        if (auto seed = object(p.x(), p.y()))
            return seed;
    }
    std::vector<std::tuple<std::int64_t, int, int, int>> candidates;  // distance², -contrast, x, y
    const std::int64_t reach2 = static_cast<std::int64_t>(reach) * reach;
    for (int y = std::max(0, p.y() - reach); y <= std::min(grey.rows - 1, p.y() + reach); ++y) {
        for (int x = std::max(0, p.x() - reach); x <= std::min(grey.cols - 1, p.x() + reach); ++x) {
            const std::int64_t dx = x - p.x(), dy = y - p.y();
            if (dx * dx + dy * dy <= reach2 && standsOut(x, y) &&
                passedOver.at<uchar>(y + 1, x + 1) == 0)
                candidates.emplace_back(dx * dx + dy * dy,
                                        -std::abs(grey.at<uchar>(y, x) - levels.background), x, y);
        }
    }
    std::sort(candidates.begin(), candidates.end());
    int tries = 0;
    for (const auto& [distance2, negContrast, x, y] : candidates) {
        if (passedOver.at<uchar>(y + 1, x + 1) != 0)
            continue;
        if (++tries > kMaxTries)
            break;
        if (auto seed = object(x, y))
            return seed;
    }
    return std::nullopt;
}

// The object's own contrast: a share `quantile` of the region that stands out has less.
int ownContrast(const cv::Mat& grey, const cv::Mat& mask, const cv::Rect& bounds, int background,
                bool dark, double quantile) {
    std::array<std::int64_t, 256> h{};
    std::int64_t count = 0;
    for (int y = bounds.y; y < bounds.y + bounds.height; ++y) {
        const uchar* row = grey.ptr<uchar>(y);
        const uchar* in = mask.ptr<uchar>(y + 1) + 1;
        for (int x = bounds.x; x < bounds.x + bounds.width; ++x) {
            if (in[x] != 0) {
                const int c = std::clamp(contrastOf(row[x], background, dark), 0, 255);
                ++h[static_cast<std::size_t>(c)];
                ++count;
            }
        }
    }
    std::int64_t seen = 0;
    int level = 0;
    while (level < 255 && seen + h[static_cast<std::size_t>(level)] < quantile * count)
        seen += h[static_cast<std::size_t>(level++)];
    return level;
}

// The contrast of the outline: halfway between the background and the object's own, so that an
// edge is where a scanner's blur puts half its contrast; never below three quarters of what
// stands out.
int outlineContrast(int median, int standOut) {
    return std::max((median + 1) / 2, (3 * standOut + 3) / 4);
}

// The pixel of the region in `mask` nearest to `from` whose contrast reaches `level`.
std::optional<cv::Point> nearestAtLevel(const cv::Mat& grey, const cv::Mat& mask,
                                        const cv::Rect& bounds, cv::Point from, int background,
                                        bool dark, int level) {
    const int maxRing = std::max(
        {from.x - bounds.x, bounds.br().x - from.x, from.y - bounds.y, bounds.br().y - from.y});
    for (int r = 0; r <= maxRing; ++r) {
        std::optional<cv::Point> best;
        std::int64_t bestD = 0;
        for (int y = from.y - r; y <= from.y + r; ++y) {
            const bool edgeRow = y == from.y - r || y == from.y + r;
            for (int x = from.x - r; x <= from.x + r; x += edgeRow ? 1 : 2 * r) {
                if (!bounds.contains({x, y}) || mask.at<uchar>(y + 1, x + 1) == 0)
                    continue;
                if (contrastOf(grey.at<uchar>(y, x), background, dark) < level)
                    continue;
                const std::int64_t d = std::int64_t(x - from.x) * (x - from.x) +
                                       std::int64_t(y - from.y) * (y - from.y);
                if (!best || d < bestD) {
                    best = cv::Point(x, y);
                    bestD = d;
                }
            }
        }
        if (best)
            return best;
    }
    return std::nullopt;
}

// From `p`, up to kClimb steps each to the neighbour that stands out most, while one stands out
// more than the pixel it is on: off the outline's edge into the object. The pixel nearest to the
// seed at the outline's level lies on that edge, and a larger window's background a few levels
// off would leave it out of the region.
cv::Point climbed(const cv::Mat& grey, cv::Point p, int background, bool dark) {
    constexpr int kClimb = 8;
    for (int step = 0; step < kClimb; ++step) {
        cv::Point best = p;
        int most = contrastOf(grey.at<uchar>(p), background, dark);
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const cv::Point q(p.x + dx, p.y + dy);
                if (q.x < 0 || q.y < 0 || q.x >= grey.cols || q.y >= grey.rows)
                    continue;
                const int c = contrastOf(grey.at<uchar>(q), background, dark);
                if (c > most) {
                    best = q;
                    most = c;
                }
            }
        }
        if (best == p)
            break;
        p = best;
    }
    return p;
}

// An object that reaches two opposite edges of the picture has no background around it there:
// the sheet, a panel, a shadow along an edge.
bool runsOffOppositeEdges(const QRect& bounds, const QImage& picture) {
    return (bounds.left() <= 0 && bounds.right() >= picture.width() - 1) ||
           (bounds.top() <= 0 && bounds.bottom() >= picture.height() - 1);
}

// The region's holes filled, in place: everything the outside cannot reach, 4-connected, through
// the frame of background at least a pixel wide around it; except paper that thin parts close in
// (an antenna that touches another object with the body it leaves): a hole of which a tenth of
// the border or more lies within kThinWall pixels of the outside stays open.
void fillHoles(cv::Mat& body) {
    constexpr int kThinWall = 3;
    // Holes this small are filled unlooked at: pale spots, gaps between crossing legs.
    constexpr int kSmallHole = 24;
    constexpr uchar kOutside = 128, kHole = 64, kRegion = 255;
    cv::floodFill(body, cv::Point(0, 0), cv::Scalar(kOutside), nullptr, cv::Scalar(), cv::Scalar(),
                  4);
    const cv::Mat kernel = cv::getStructuringElement(
        cv::MORPH_ELLIPSE, cv::Size(2 * kThinWall + 1, 2 * kThinWall + 1));
    // Each hole in turn, found row by row (flood fills cost what the holes hold, where labelling
    // every component would cost the whole box again).
    for (int y = 1; y + 1 < body.rows; ++y) {
        uchar* const row = body.ptr<uchar>(y);
        for (int x = 1; x + 1 < body.cols; ++x) {
            const void* hole = std::memchr(row + x, 0, static_cast<std::size_t>(body.cols - 1 - x));
            if (hole == nullptr)
                break;
            x = static_cast<int>(static_cast<const uchar*>(hole) - row);
            cv::Rect box;
            const int area = cv::floodFill(body, cv::Point(x, y), cv::Scalar(kHole), &box,
                                           cv::Scalar(), cv::Scalar(), 4);
            bool open = false;
            if (area >= kSmallHole) {
                // Within the hole's box and a wall's width round it: is the region beside the
                // hole a thin wall (within kThinWall of the outside)?
                const cv::Rect roi = (box + cv::Size(2 * kThinWall + 4, 2 * kThinWall + 4) -
                                      cv::Point(kThinWall + 2, kThinWall + 2)) &
                                     cv::Rect(0, 0, body.cols, body.rows);
                cv::Mat nearOutside;
                cv::dilate(body(roi) == kOutside, nearOutside, kernel);
                int border = 0, thin = 0;
                for (int hy = std::max(1, box.y); hy < std::min(body.rows - 1, box.br().y); ++hy) {
                    const uchar* h = body.ptr<uchar>(hy);
                    for (int hx = std::max(1, box.x); hx < std::min(body.cols - 1, box.br().x);
                         ++hx) {
                        if (h[hx] != kHole)
                            continue;
                        for (const cv::Point d : {cv::Point(1, 0), cv::Point(-1, 0),
                                                  cv::Point(0, 1), cv::Point(0, -1)}) {
                            const cv::Point q(hx + d.x, hy + d.y);
                            if (body.at<uchar>(q) == kRegion) {
                                ++border;
                                if (nearOutside.at<uchar>(q - roi.tl()) != 0)
                                    ++thin;
                                break;
                            }
                        }
                    }
                }
                open = 10 * thin >= border;
            }
            cv::floodFill(body, cv::Point(x, y), cv::Scalar(open ? kOutside : kRegion), nullptr,
                          cv::Scalar(), cv::Scalar(), 4);
        }
    }
    body = body != kOutside;
}

// Which sides of `window` a region with `bounds` (in a grid of `cols` x `rows` covering the
// window) reaches, where the picture goes on beyond them.
struct Sides {
    bool left = false, top = false, right = false, bottom = false;
    bool any() const { return left || top || right || bottom; }
};

Sides touched(const cv::Rect& bounds, int cols, int rows, const QRect& window,
              const QImage& picture) {
    Sides s;
    s.left = bounds.x == 0 && window.left() > 0;
    s.top = bounds.y == 0 && window.top() > 0;
    s.right = bounds.br().x == cols && window.right() < picture.width() - 1;
    s.bottom = bounds.br().y == rows && window.bottom() < picture.height() - 1;
    return s;
}

// The window grown on the sides the region reaches, at least doubling it there.
QRect grownOn(const QRect& window, const Sides& s, const QImage& picture) {
    const int dx = std::max(128, window.width());
    const int dy = std::max(128, window.height());
    return window.adjusted(s.left ? -dx : 0, s.top ? -dy : 0, s.right ? dx : 0, s.bottom ? dy : 0) &
           picture.rect();
}

// The object found in one window at full resolution.
struct Found {
    cv::Mat grey;
    cv::Mat mask;  // the region, in cv::floodFill's layout
    cv::Rect bounds;
    Levels levels;
    int median = 0;  // the object's own contrast, once known (see Tuning)
    int level = 0;   // the outline's contrast, once known
    QPoint start;    // a pixel of the region at that level (full-size)
    Sides sides;
};

enum class Outcome { Found, NoBackground, Lost };

// The object in `window` (`grey0`: its smoothed grey levels when they are at hand), on a
// background near `background`. The first time, the level of the outline comes from what stands
// out around the seed: the object's own level is the median of that, the outline lies halfway.
// Later, larger windows keep that level and fill from the same pixel.
Outcome findIn(const PicturePixels& pixels, const QRect& window, int background,
               const Tuning& tuning, const Seed& seed, Found& found, cv::Mat grey0 = cv::Mat()) {
    // The last window's grey levels and mask given back before this one's are made.
    found.mask.release();
    found.grey.release();
    found.grey = grey0.empty() ? smoothedGrey(pixels, window) : std::move(grey0);
    const std::optional<Levels> levels = backgroundNear(found.grey, background, tuning);
    if (!levels)
        return Outcome::NoBackground;
    if (found.level == 0)
        found.levels = *levels;
    else
        found.levels.background = levels->background;
    const cv::Mat& grey = found.grey;
    const int bg = found.levels.background;
    const int standOut = found.levels.standOut;
    found.mask = emptyMask(grey);
    if (found.level == 0) {
        const cv::Point s(seed.at.x() - window.left(), seed.at.y() - window.top());
        // The background moved with the window and the seed no longer stands out.
        if (contrastOf(grey.at<uchar>(s), bg, seed.dark) < standOut)
            return Outcome::Lost;
        cv::Rect standing;
        fillRegion(grey, found.mask, s, bg, seed.dark, standOut, standing);
        found.median = ownContrast(grey, found.mask, standing, bg, seed.dark, tuning.ownQuantile);
        found.level = outlineContrast(found.median, standOut);
        const std::optional<cv::Point> start =
            nearestAtLevel(grey, found.mask, standing, s, bg, seed.dark, found.level);
        if (!start)
            found.level = standOut;
        const cv::Point from = start ? climbed(grey, *start, bg, seed.dark) : s;
        found.start = window.topLeft() + QPoint(from.x, from.y);
        // The same mask again, for the region at the outline's level inside the one that
        // stands out.
        found.mask(cv::Rect(standing.x + 1, standing.y + 1, standing.width, standing.height))
            .setTo(0);
    }
    if (!window.contains(found.start))
        return Outcome::Lost;
    cv::Point from(found.start.x() - window.left(), found.start.y() - window.top());
    if (contrastOf(grey.at<uchar>(from), bg, seed.dark) < found.level) {
        // The background came out a little further from the object in this window.
        from = climbed(grey, from, bg, seed.dark);
        if (contrastOf(grey.at<uchar>(from), bg, seed.dark) < found.level)
            return Outcome::Lost;
        found.start = window.topLeft() + QPoint(from.x, from.y);
    }
    fillRegion(grey, found.mask, from, bg, seed.dark, found.level, found.bounds);
    found.sides = touched(found.bounds, grey.cols, grey.rows, window, pixels.image);
    return Outcome::Found;
}

QRect inPicture(const QRect& window, const cv::Rect& bounds, int step) {
    return {window.left() + bounds.x * step, window.top() + bounds.y * step, bounds.width * step,
            bounds.height * step};
}

enum class Extent { Found, TooLarge, Lost };

// How far the object goes, followed on samples `step` pixels apart from `window` on, in which it
// was found reaching the `sides`. Each sample stands for the `step` x `step` pixels from it;
// `extent` gets the box of all the object's samples' pixels. Lost when the object is lost on the
// samples (a part thinner than their spacing): then it is followed at full resolution.
Extent sampledExtent(const PicturePixels& pixels, QRect window, Sides sides, int background,
                     const Tuning& tuning, const Seed& seed, int level, int step, QRect& extent) {
    const QImage& picture = pixels.image;
    for (;;) {
        checkCancelled();
        window = grownOn(window, sides, picture);
        const cv::Mat grey = sampledGrey(pixels, window, step);
        const std::optional<Levels> levels = backgroundNear(grey, background, tuning);
        if (!levels)
            return Extent::Lost;
        background = levels->background;
        const cv::Point near((seed.at.x() - window.left()) / step,
                             (seed.at.y() - window.top()) / step);
        std::optional<cv::Point> start;
        for (int r = 0; r <= 2 && !start; ++r) {
            for (int y = std::max(0, near.y - r); y <= std::min(grey.rows - 1, near.y + r); ++y) {
                for (int x = std::max(0, near.x - r); x <= std::min(grey.cols - 1, near.x + r);
                     ++x) {
                    if (!start && contrastOf(grey.at<uchar>(y, x), background, seed.dark) >= level)
                        start = cv::Point(x, y);
                }
            }
        }
        if (!start)
            return Extent::Lost;
        cv::Mat mask = emptyMask(grey);
        cv::Rect bounds;
        fillRegion(grey, mask, *start, background, seed.dark, level, bounds);
        extent = inPicture(window, bounds, step) & picture.rect();
        if (runsOffOppositeEdges(extent, picture))
            return Extent::TooLarge;
        sides = touched(bounds, grey.cols, grey.rows, window, picture);
        if (!sides.any())
            return Extent::Found;
    }
}

// The contrast at full-size point `p`: from the window's smoothed grey levels where it lies in
// them, else from the picture's pixels around it. None beyond the picture.
std::optional<double> contrastAround(const PicturePixels& pixels, const ObjectRegion& r,
                                     cv::Point2d p) {
    const int x = static_cast<int>(std::lround(p.x)), y = static_cast<int>(std::lround(p.y));
    if (!pixels.image.rect().contains(x, y))
        return std::nullopt;
    double v = 0;
    if (r.window.adjusted(1, 1, -1, -1).contains(x, y)) {
        v = r.grey.at<uchar>(y - r.window.top(), x - r.window.left());
    } else {
        int sum = 0, n = 0;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if (pixels.image.rect().contains(x + dx, y + dy)) {
                    sum += lumaAt(pixels, x + dx, y + dy);
                    ++n;
                }
            }
        }
        v = static_cast<double>(sum) / n;
    }
    return r.dark ? r.background - v : v - r.background;
}

// Whether a fainter outline surrounds the region found: a body that stands out by less than what
// stood out here, around the part that did (a translucent body round its dark gut). Looked for a
// little way beyond the region's edge along its outward normals, beyond the ramp a blurred edge
// makes (three times the ramp's width, measured from the share of the region below 84 % of its
// own contrast), at two distances: both must show contrast above the grain there, at most of
// the outline.
bool fainterOutlineAround(const PicturePixels& pixels, const ObjectRegion& r, const Found& found) {
    constexpr int kBeside = 2;
    const double faint = std::max(4.0, 3.0 * found.levels.grain);
    if (found.level < 2 * faint + 2)
        return false;
    const double high = 0.84 * found.median;
    const cv::Mat& body = r.body;
    // Counted on a copy of the body reduced to a megapixel at most (every k-th pixel of every
    // k-th row): the outline's ramp and the half width come out in its pixels, k full-size ones.
    const int k = std::max(1, static_cast<int>(std::ceil(std::sqrt(body.total() / 1e6))));
    const cv::Size reduced((body.cols + k - 1) / k, (body.rows + k - 1) / k);
    // The region's pixels whose contrast reaches 84 % of its own (the window's grey levels at
    // the body's box), counted on the same pixels.
    const cv::Point toGrey(r.bodyOrigin.x() - r.window.left(), r.bodyOrigin.y() - r.window.top());
    cv::Mat small = body;
    if (k > 1)
        small.create(reduced, CV_8U);
    std::int64_t area = 0, strong = 0;
    for (int y = 0; y < reduced.height; ++y) {
        const uchar* b = body.ptr<uchar>(y * k);
        uchar* out = k > 1 ? small.ptr<uchar>(y) : nullptr;
        const int gy = y * k + toGrey.y;
        const uchar* g = gy >= 0 && gy < r.grey.rows ? r.grey.ptr<uchar>(gy) : nullptr;
        for (int x = 0; x < reduced.width; ++x) {
            const uchar on = b[x * k];
            if (out != nullptr)
                out[x] = on;
            if (on == 0)
                continue;
            ++area;
            const int gx = x * k + toGrey.x;
            if (g == nullptr || gx < 0 || gx >= r.grey.cols)
                continue;
            if (r.dark ? g[gx] <= r.background - high : g[gx] >= r.background + high)
                ++strong;
        }
    }
    cv::Mat inner;
    cv::erode(small, inner, cv::Mat());
    const std::int64_t border = area - cv::countNonZero(inner);
    if (border == 0)
        return false;
    const double ramp = k * static_cast<double>(area - strong) / border;
    const double halfWidth = k * static_cast<double>(area) / border;
    const double near = 3 * ramp + 2;
    const double far = near + std::max(2.0, halfWidth / 2);

    // The outline's points, from the reduced copy: only 128 of them are looked at.
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(small, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
    if (contours.empty())
        return false;
    std::vector<cv::Point> c =
        *std::max_element(contours.begin(), contours.end(),
                          [](const auto& a, const auto& b) { return a.size() < b.size(); });
    for (cv::Point& p : c)
        p *= k;
    const int n = static_cast<int>(c.size());
    const int samples = std::min(n, 128);
    const int along = std::max(2, n / 64);
    std::vector<double> nearContrast, farContrast;
    const auto onBody = [&](cv::Point2d p) {
        const int x = static_cast<int>(std::lround(p.x)), y = static_cast<int>(std::lround(p.y));
        return x >= 0 && y >= 0 && x < body.cols && y < body.rows && body.at<uchar>(y, x) != 0;
    };
    // On the body or beside it (another turn of a thread wound round, a leg's root).
    const auto inBody = [&](cv::Point2d p) {
        const int x = static_cast<int>(std::lround(p.x)), y = static_cast<int>(std::lround(p.y));
        for (int dy = -kBeside; dy <= kBeside; ++dy) {
            for (int dx = -kBeside; dx <= kBeside; ++dx) {
                const int bx = x + dx, by = y + dy;
                if (bx >= 0 && by >= 0 && bx < body.cols && by < body.rows &&
                    body.at<uchar>(by, bx) != 0)
                    return true;
            }
        }
        return false;
    };
    for (int s = 0; s < samples; ++s) {
        const int i = static_cast<int>(static_cast<std::int64_t>(s) * n / samples);
        const cv::Point2d p = c[static_cast<std::size_t>(i)];
        const cv::Point2d t = cv::Point2d(c[static_cast<std::size_t>((i + along) % n)]) -
                              cv::Point2d(c[static_cast<std::size_t>((i - along + n) % n)]);
        const double length = cv::norm(t);
        if (length == 0)
            continue;
        cv::Point2d normal(-t.y / length, t.x / length);
        if (onBody(p + 1.5 * normal))
            normal = -normal;
        if (onBody(p + 1.5 * normal))
            continue;
        const cv::Point2d origin(r.bodyOrigin.x(), r.bodyOrigin.y());
        const auto sample = [&](double d, std::vector<double>& into) {
            const cv::Point2d q = p + d * normal;
            if (inBody(q))
                return;
            if (const std::optional<double> contrast = contrastAround(pixels, r, origin + q))
                into.push_back(*contrast);
        };
        sample(near, nearContrast);
        sample(far, farContrast);
    }
    const auto median = [](std::vector<double>& v) {
        if (v.empty())
            return 0.0;
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    return nearContrast.size() >= 8 && farContrast.size() >= 8 && median(nearContrast) >= faint &&
           median(farContrast) >= faint;
}

struct Attempt {
    std::optional<ObjectRegion> region;
    RegionFailure failure = RegionFailure::NoObject;
};

// The object under the press on the background `levels` of the first window.
Attempt searchOn(const PicturePixels& pixels, QPoint press, int reach, QRect window, cv::Mat grey,
                 const Levels& levels, const Tuning& tuning, QRect& read) {
    const QImage& picture = pixels.image;
    Attempt attempt;
    const std::optional<Seed> seed = findSeed(grey, window, levels, press, reach);
    if (!seed)
        return attempt;

    Found found;
    int background = levels.background;
    bool sampled = false;
    for (;;) {
        checkCancelled();
        read |= window;
        const Outcome outcome =
            findIn(pixels, window, background, tuning, *seed, found, std::move(grey));
        grey = cv::Mat();
        if (outcome == Outcome::Lost)
            return attempt;
        if (outcome == Outcome::Found) {
            background = found.levels.background;
            if (runsOffOppositeEdges(inPicture(window, found.bounds, 1), picture)) {
                attempt.failure = RegionFailure::TooLarge;
                return attempt;
            }
            if (!found.sides.any())
                break;
        }
        if (!sampled && outcome == Outcome::Found) {
            // It goes on beyond the window: follow it on samples, no more than a third of its
            // half width apart (area over border length), and read only the box it fills at
            // full resolution.
            sampled = true;
            const cv::Mat region =
                found.mask(cv::Rect(found.bounds.x, found.bounds.y, found.bounds.width + 2,
                                    found.bounds.height + 2)) == 255;
            const int area = cv::countNonZero(region);
            cv::Mat inner;
            cv::erode(region, inner, cv::Mat());
            const double halfWidth =
                static_cast<double>(area) / std::max(1, area - cv::countNonZero(inner));
            const int most = halfWidth > kWideHalfWidth ? kMaxWideSampleStep : kMaxSampleStep;
            const int step = std::clamp(static_cast<int>(halfWidth / 3), 1, most);
            QRect extent;
            const Extent e =
                step > 1 ? sampledExtent(pixels, window, found.sides, background, tuning,
                                         Seed{found.start, seed->dark}, found.level, step, extent)
                         : Extent::Lost;
            if (e == Extent::TooLarge) {
                attempt.failure = RegionFailure::TooLarge;
                return attempt;
            }
            if (e == Extent::Found) {
                const int margin = 2 * step + 8;
                window = extent.adjusted(-margin, -margin, margin, margin) & picture.rect();
                continue;
            }
        }
        const QRect grown = outcome == Outcome::Found
                                ? grownOn(window, found.sides, picture)
                                : grownOn(window, Sides{true, true, true, true}, picture);
        if (grown == window) {
            // No background left to find around it: it fills the picture.
            attempt.failure = RegionFailure::TooLarge;
            return attempt;
        }
        window = grown;
    }

    ObjectRegion r;
    r.window = window;
    r.dark = seed->dark;
    r.background = found.levels.background;
    // Pixels at `level` are in, one level less is out.
    r.outline = r.dark ? r.background - found.level + 0.5 : r.background + found.level - 0.5;
    // The region's box and a frame of one pixel: the fill's mask has that frame round the
    // whole window.
    // cv::floodFill sets its mask's own frame to 1: where the region reaches the window's edge,
    // that frame is no part of it.
    r.body = found.mask(cv::Rect(found.bounds.x, found.bounds.y, found.bounds.width + 2,
                                 found.bounds.height + 2)) == 255;
    found.mask.release();  // a window's worth of memory no longer needed
    fillHoles(r.body);
    r.bodyOrigin = window.topLeft() + QPoint(found.bounds.x - 1, found.bounds.y - 1);
    r.bounds = inPicture(window, found.bounds, 1);
    r.seed = found.start;
    r.grey = std::move(found.grey);
    if (tuning.sensitivity < 1 && fainterOutlineAround(pixels, r, found)) {
        attempt.failure = RegionFailure::Faint;
        return attempt;
    }
    attempt.region = std::move(r);
    return attempt;
}

}  // namespace

RegionSearch findObjectRegion(const PicturePixels& pixels, QPoint press, int reach,
                              double sensitivity, const BackgroundLevels* known) {
    const QImage& picture = pixels.image;
    RegionSearch search;
    if (picture.isNull() || !picture.rect().contains(press))
        return search;
    const Tuning tuning = tuningFor(sensitivity);
    reach = std::max(0, reach);
    const BackgroundLevels backgrounds = known ? *known : backgroundLevels(pixels);
    const int half = kFirstMargin + reach;
    QRect window = QRect(press - QPoint(half, half), press + QPoint(half, half)) & picture.rect();

    // The first window that shows some background.
    std::vector<Levels> candidates;
    cv::Mat grey;
    for (;;) {
        checkCancelled();
        search.window |= window;
        grey = smoothedGrey(pixels, window);
        candidates = windowBackgrounds(grey, backgrounds, tuning);
        if (!candidates.empty())
            break;
        if (window == picture.rect()) {
            search.failure = RegionFailure::TooLarge;
            return search;
        }
        // All object, or nothing like the picture's background: look further out for it.
        window = grownOn(window, Sides{true, true, true, true}, picture);
    }
    // Where two backgrounds meet (paper and a dark panel), those the press stands out from come
    // first: a press on an object lies on neither. An object that turns out to have no
    // background around it was another background seen from this one.
    const QPoint p = press - window.topLeft();
    const int pressLevel = grey.at<uchar>(p.y(), p.x());
    std::stable_partition(candidates.begin(), candidates.end(), [&](const Levels& l) {
        return std::abs(pressLevel - l.background) >= l.standOut;
    });
    std::optional<RegionFailure> failure;
    for (const Levels& levels : candidates) {
        Attempt attempt =
            searchOn(pixels, press, reach, window, grey.clone(), levels, tuning, search.window);
        if (attempt.region) {
            search.region = std::move(attempt.region);
            return search;
        }
        if (!failure || *failure == RegionFailure::TooLarge)
            failure = attempt.failure;
        if (attempt.failure != RegionFailure::TooLarge)
            break;
    }
    search.failure = failure.value_or(RegionFailure::NoObject);
    return search;
}
