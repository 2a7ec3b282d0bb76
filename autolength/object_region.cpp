#include "autolength/object_region.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <tuple>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "autolength/picture_window.h"

namespace {

// The first window reaches this far beyond the press's reach on every side.
constexpr int kFirstMargin = 96;
// The local background lies within this many grey levels of the sheet's own level (shading,
// a vignette); further off, a window shows no background.
constexpr int kSheetBand = 48;
// Smallest difference from the background that stands out, whatever the grain.
constexpr int kMinContrast = 16;
// Smaller specks (dust, grain) are passed over: 6 x 6 pixels.
constexpr int kMinArea = 36;
// Candidate specks looked at within reach before giving up.
constexpr int kMaxTries = 16;
// Objects that go on beyond the first window are followed on samples this far apart at most,
// and no further apart than a third of their half width.
constexpr int kMaxSampleStep = 8;

struct Levels {
    int background = 0;
    int standOut = kMinContrast;  // contrast a pixel needs to belong to an object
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

// The window's background: the commonest level near the sheet's, and how far a pixel must
// differ from it to stand out (six times the spread of the background's grain, at least
// kMinContrast). None when too little of the window is background.
std::optional<Levels> windowLevels(const cv::Mat& grey, int sheet) {
    const Histogram h = histogramOf(grey);
    std::int64_t total = 0;
    for (std::int64_t c : h)
        total += c;
    const auto sumOver = [&](int from, int to) {
        std::int64_t s = 0;
        for (int l = std::max(0, from); l <= std::min(255, to); ++l)
            s += h[static_cast<std::size_t>(l)];
        return s;
    };
    int background = -1;
    std::int64_t best = -1;
    for (int level = std::max(0, sheet - kSheetBand); level <= std::min(255, sheet + kSheetBand);
         ++level) {
        const std::int64_t around = sumOver(level - 2, level + 2);
        if (around > best) {
            best = around;
            background = level;
        }
    }
    const std::int64_t near = sumOver(background - 10, background + 10);
    if (near < std::max<std::int64_t>(50, total / 50))
        return std::nullopt;
    // Median absolute deviation of the background's grain, from the levels near it.
    const std::int64_t band = sumOver(background - 24, background + 24);
    std::int64_t seen = h[static_cast<std::size_t>(background)];
    int mad = 0;
    while (2 * seen < band && mad < 24) {
        ++mad;
        if (background - mad >= 0)
            seen += h[static_cast<std::size_t>(background - mad)];
        if (background + mad <= 255)
            seen += h[static_cast<std::size_t>(background + mad)];
    }
    Levels levels;
    levels.background = background;
    levels.standOut = std::max(kMinContrast, static_cast<int>(std::ceil(6 * 1.4826 * mad)));
    return levels;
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

// The contrast halfway between the background and the object's own (the median contrast of the
// region that stands out); never below three quarters of what stands out.
int outlineContrast(const cv::Mat& grey, const cv::Mat& mask, const cv::Rect& bounds,
                    int background, bool dark, int standOut) {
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
    int median = 0;
    while (median < 255 && 2 * (seen + h[static_cast<std::size_t>(median)]) < count)
        seen += h[static_cast<std::size_t>(median++)];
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

bool tooLarge(const QRect& bounds, const QImage& picture) {
    return 3LL * bounds.width() > picture.width() || 3LL * bounds.height() > picture.height();
}

// The region's holes filled, in place: everything the outside cannot reach, 4-connected, through
// the frame of background at least a pixel wide around it.
void fillHoles(cv::Mat& body) {
    cv::floodFill(body, cv::Point(0, 0), cv::Scalar(128), nullptr, cv::Scalar(), cv::Scalar(), 4);
    cv::Mat outsideToZero(1, 256, CV_8U, cv::Scalar(255));
    outsideToZero.at<uchar>(128) = 0;
    cv::LUT(body, outsideToZero, body);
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
    int level = 0;  // the outline's contrast, once known
    QPoint start;   // a pixel of the region at that level (full-size)
    Sides sides;
};

enum class Outcome { Found, NoBackground, Lost };

// The object in `window` (`grey0`: its smoothed grey levels when they are at hand). The first
// time, the level of the outline comes from what stands out around the seed: the object's own
// level is the median of that, the outline lies halfway. Later, larger windows keep that level
// and fill from the same pixel.
Outcome findIn(const QImage& picture, const QRect& window, int sheet, const Seed& seed,
               Found& found, cv::Mat grey0 = cv::Mat()) {
    found.grey = grey0.empty() ? smoothedGrey(picture, window) : std::move(grey0);
    const std::optional<Levels> levels = windowLevels(found.grey, sheet);
    if (!levels)
        return Outcome::NoBackground;
    found.levels = *levels;
    const cv::Mat& grey = found.grey;
    const int background = levels->background;
    found.mask = emptyMask(grey);
    if (found.level == 0) {
        const cv::Point s(seed.at.x() - window.left(), seed.at.y() - window.top());
        // The background moved with the window and the seed no longer stands out.
        if (contrastOf(grey.at<uchar>(s), background, seed.dark) < levels->standOut)
            return Outcome::Lost;
        cv::Rect standing;
        fillRegion(grey, found.mask, s, background, seed.dark, levels->standOut, standing);
        found.level =
            outlineContrast(grey, found.mask, standing, background, seed.dark, levels->standOut);
        const std::optional<cv::Point> start =
            nearestAtLevel(grey, found.mask, standing, s, background, seed.dark, found.level);
        if (!start)
            found.level = levels->standOut;
        const cv::Point from = start ? *start : s;
        found.start = window.topLeft() + QPoint(from.x, from.y);
        // The same mask again, for the region at the outline's level inside the one that
        // stands out.
        found.mask(cv::Rect(standing.x + 1, standing.y + 1, standing.width, standing.height))
            .setTo(0);
    }
    if (!window.contains(found.start))
        return Outcome::Lost;
    const cv::Point from(found.start.x() - window.left(), found.start.y() - window.top());
    if (contrastOf(grey.at<uchar>(from), background, seed.dark) < found.level)
        return Outcome::Lost;
    fillRegion(grey, found.mask, from, background, seed.dark, found.level, found.bounds);
    found.sides = touched(found.bounds, grey.cols, grey.rows, window, picture);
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
Extent sampledExtent(const QImage& picture, QRect window, Sides sides, int sheet, const Seed& seed,
                     int level, int step, QRect& extent) {
    for (;;) {
        window = grownOn(window, sides, picture);
        const cv::Mat grey = sampledGrey(picture, window, step);
        const std::optional<Levels> levels = windowLevels(grey, sheet);
        if (!levels)
            return Extent::Lost;
        const cv::Point near((seed.at.x() - window.left()) / step,
                             (seed.at.y() - window.top()) / step);
        std::optional<cv::Point> start;
        for (int r = 0; r <= 2 && !start; ++r) {
            for (int y = std::max(0, near.y - r); y <= std::min(grey.rows - 1, near.y + r); ++y) {
                for (int x = std::max(0, near.x - r); x <= std::min(grey.cols - 1, near.x + r);
                     ++x) {
                    if (!start &&
                        contrastOf(grey.at<uchar>(y, x), levels->background, seed.dark) >= level)
                        start = cv::Point(x, y);
                }
            }
        }
        if (!start)
            return Extent::Lost;
        cv::Mat mask = emptyMask(grey);
        cv::Rect bounds;
        fillRegion(grey, mask, *start, levels->background, seed.dark, level, bounds);
        extent = inPicture(window, bounds, step) & picture.rect();
        if (tooLarge(extent, picture))
            return Extent::TooLarge;
        sides = touched(bounds, grey.cols, grey.rows, window, picture);
        if (!sides.any())
            return Extent::Found;
    }
}

}  // namespace

RegionSearch findObjectRegion(const QImage& picture, QPoint press, int reach) {
    RegionSearch search;
    if (picture.isNull() || !picture.rect().contains(press))
        return search;
    reach = std::max(0, reach);
    const int sheet = sheetLevel(picture);
    const int half = kFirstMargin + reach;
    QRect window = QRect(press - QPoint(half, half), press + QPoint(half, half)) & picture.rect();

    // The first window that shows some background: there the seed is found.
    std::optional<Seed> seed;
    cv::Mat grey;
    for (;;) {
        search.window |= window;
        grey = smoothedGrey(picture, window);
        if (const std::optional<Levels> levels = windowLevels(grey, sheet)) {
            seed = findSeed(grey, window, *levels, press, reach);
            break;
        }
        // All object, or nothing like the sheet: look further out for background, as long as
        // the object could still be small enough.
        if (window == picture.rect() || tooLarge(window, picture)) {
            const QPoint p = press - window.topLeft();
            const bool standsOut = std::abs(grey.at<uchar>(p.y(), p.x()) - sheet) >= kMinContrast;
            search.failure = standsOut ? RegionFailure::TooLarge : RegionFailure::NoObject;
            return search;
        }
        window = grownOn(window, Sides{true, true, true, true}, picture);
    }
    if (!seed) {
        search.failure = RegionFailure::NoObject;
        return search;
    }

    Found found;
    bool sampled = false;
    for (;;) {
        search.window |= window;
        const Outcome outcome = findIn(picture, window, sheet, *seed, found, std::move(grey));
        grey = cv::Mat();
        if (outcome == Outcome::Lost) {
            search.failure = RegionFailure::NoObject;
            return search;
        }
        if (outcome == Outcome::Found) {
            const QRect bounds = inPicture(window, found.bounds, 1);
            if (tooLarge(bounds, picture)) {
                search.failure = RegionFailure::TooLarge;
                return search;
            }
            if (!found.sides.any())
                break;
        }
        if (!sampled && outcome == Outcome::Found) {
            // It goes on beyond the window: follow it on samples, no more than a third of its
            // half width apart (area over border length), and read only the box it fills at
            // full resolution.
            sampled = true;
            const cv::Mat region = found.mask(cv::Rect(
                found.bounds.x, found.bounds.y, found.bounds.width + 2, found.bounds.height + 2));
            const int area = cv::countNonZero(region);
            cv::Mat inner;
            cv::erode(region, inner, cv::Mat());
            const double halfWidth =
                static_cast<double>(area) / std::max(1, area - cv::countNonZero(inner));
            const int step = std::clamp(static_cast<int>(halfWidth / 3), 1, kMaxSampleStep);
            QRect extent;
            const Extent e =
                step > 1 ? sampledExtent(picture, window, found.sides, sheet,
                                         Seed{found.start, seed->dark}, found.level, step, extent)
                         : Extent::Lost;
            if (e == Extent::TooLarge) {
                search.failure = RegionFailure::TooLarge;
                return search;
            }
            if (e == Extent::Found) {
                const int margin = 2 * step + 8;
                window = extent.adjusted(-margin, -margin, margin, margin) & picture.rect();
                continue;
            }
        }
        window = outcome == Outcome::Found
                     ? grownOn(window, found.sides, picture)
                     : grownOn(window, Sides{true, true, true, true}, picture);
        if (outcome == Outcome::NoBackground && tooLarge(window, picture)) {
            search.failure = RegionFailure::TooLarge;
            return search;
        }
    }

    ObjectRegion r;
    r.window = window;
    r.dark = seed->dark;
    r.background = found.levels.background;
    // Pixels at `level` are in, one level less is out.
    r.outline = r.dark ? r.background - found.level + 0.5 : r.background + found.level - 0.5;
    // The region's box and a frame of one pixel: the fill's mask has that frame round the
    // whole window.
    r.body = found.mask(
        cv::Rect(found.bounds.x, found.bounds.y, found.bounds.width + 2, found.bounds.height + 2));
    fillHoles(r.body);
    r.bodyOrigin = window.topLeft() + QPoint(found.bounds.x - 1, found.bounds.y - 1);
    r.bounds = inPicture(window, found.bounds, 1);
    r.grey = std::move(found.grey);
    search.region = std::move(r);
    return search;
}
