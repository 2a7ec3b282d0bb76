#include "autolength/midline.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "autolength/skeleton_path.h"
#include "autolength/thinning.h"

namespace {

// The skeleton is found on a copy of the body reduced to about this many pixels, as long as the
// body stays at least kMinHalfWidth pixels wide on either side of its midline there; and reduced
// so far at least that it is no more than kMaxHalfWidth.
constexpr double kWorkingPixels = 1 << 19;
constexpr double kMinHalfWidth = 4;
constexpr double kMaxHalfWidth = 16;
// Appendages: parts whose half width is less than this share of the body's widest part.
constexpr double kAppendage = 1.0 / 3;
// The skeleton's last stretch before each end, as long as this many times the body's half width
// there, is no guide to the body's direction (a rectangle's skeleton forks into its corners) and
// is replaced by the end carried on along the direction before it.
constexpr double kEndTrim = 1.2;
// Pieces the discs leave beyond the body's end that reach no further than this many times their
// radius are tips of the body itself (a slender ellipse's); further, appendages (a tail).
constexpr double kTipReach = 1.5;
// Each end's direction is taken over this many times the body's half width there.
constexpr double kDirectionSpan = 2;
// Half of the moving average over the skeleton's pixels that takes out their staircase.
constexpr int kSmoothing = 3;

// The body reduced for the skeleton: `mask` (0 and 255, zero frame of one pixel), with
// full-size pixel coordinates base + scale * (x, y) for its pixel (x, y).
struct Working {
    cv::Mat mask;
    int scale = 1;
    cv::Point2d base;

    cv::Point2d toFull(cv::Point2d p) const { return base + static_cast<double>(scale) * p; }
};

int reductionFor(const cv::Mat& body) {
    // Area over border length: the half width of a long body, half the radius of a round one.
    std::int64_t area = 0, border = 0;
    for (int y = 1; y + 1 < body.rows; ++y) {
        const uchar* above = body.ptr<uchar>(y - 1);
        const uchar* row = body.ptr<uchar>(y);
        const uchar* below = body.ptr<uchar>(y + 1);
        for (int x = 1; x + 1 < body.cols; ++x) {
            if (row[x] == 0)
                continue;
            ++area;
            if (above[x] == 0 || below[x] == 0 || row[x - 1] == 0 || row[x + 1] == 0)
                ++border;
        }
    }
    const double halfWidth = static_cast<double>(area) / std::max<std::int64_t>(1, border);
    int scale = static_cast<int>(std::ceil(std::sqrt(body.total() / kWorkingPixels)));
    scale = std::max(scale, static_cast<int>(halfWidth / kMaxHalfWidth));
    scale = std::min(scale, static_cast<int>(halfWidth / kMinHalfWidth));
    return std::max(1, scale);
}

Working workingCopy(const ObjectRegion& region) {
    Working w;
    w.scale = reductionFor(region.body);
    const cv::Point2d origin(region.bodyOrigin.x(), region.bodyOrigin.y());
    if (w.scale == 1) {
        w.mask = region.body;  // only read from here on
        w.base = origin;
        return w;
    }
    // Each working pixel is on the body when most of its k x k pixels are, and a frame of one
    // pixel goes round them all.
    const int k = w.scale;
    const cv::Mat& body = region.body;
    const int cols = (body.cols + k - 1) / k, rows = (body.rows + k - 1) / k;
    std::vector<int> counts(static_cast<std::size_t>(cols));
    w.mask = cv::Mat::zeros(rows + 2, cols + 2, CV_8U);
    for (int j = 0; j < rows; ++j) {
        std::fill(counts.begin(), counts.end(), 0);
        for (int y = j * k; y < std::min(body.rows, (j + 1) * k); ++y) {
            const uchar* row = body.ptr<uchar>(y);
            for (int i = 0; i < cols; ++i) {
                int on = 0;
                for (int x = i * k; x < std::min(body.cols, (i + 1) * k); ++x)
                    on += row[x] != 0 ? 1 : 0;
                counts[static_cast<std::size_t>(i)] += on;
            }
        }
        uchar* out = w.mask.ptr<uchar>(j + 1) + 1;
        for (int i = 0; i < cols; ++i)
            out[i] = 2 * counts[static_cast<std::size_t>(i)] >= k * k ? 255 : 0;
    }
    // Pixel (x, y) of the frame-less reduction covers full-size pixels from k x on; its centre.
    w.base = origin + cv::Point2d((k - 1) / 2.0 - k, (k - 1) / 2.0 - k);
    return w;
}

// The body without its appendages, and what the appendages leave.
struct BodyParts {
    cv::Mat body;                   // the largest piece of what discs of the radius inside cover
    cv::Mat rest;                   // CV_32S: the piece of the rest each pixel belongs to, or 0
    std::vector<double> restReach;  // per piece: how far beyond `body` it reaches
};

// The body without its appendages: the parts that discs of `radius` inside the body cover (an
// opening, done with distance transforms), of those the largest piece; and the pieces of the rest
// (appendages, and the tips and corners of the body too narrow for the discs).
BodyParts withoutAppendages(const cv::Mat& mask, const cv::Mat& distance, double radius) {
    // A pixel's distance counts to the nearest pixel centre outside: half a pixel beyond the
    // outline.
    cv::Mat notInner = distance < radius + 0.5;
    cv::Mat toInner;
    cv::distanceTransform(notInner, toInner, cv::DIST_L2, cv::DIST_MASK_PRECISE, CV_32F);
    cv::Mat opened = (toInner <= radius + 0.5) & mask;

    BodyParts parts;
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(opened, labels, stats, centroids, 8, CV_32S);
    int largest = 0;
    for (int i = 1; i < count; ++i) {
        if (largest == 0 ||
            stats.at<int>(i, cv::CC_STAT_AREA) > stats.at<int>(largest, cv::CC_STAT_AREA))
            largest = i;
    }
    parts.body = largest == 0 ? mask.clone() : cv::Mat(labels == largest);

    cv::Mat rest = mask & ~parts.body;
    const int pieces = cv::connectedComponents(rest, parts.rest, 8, CV_32S);
    cv::Mat toBody;
    cv::distanceTransform(~parts.body, toBody, cv::DIST_L2, cv::DIST_MASK_PRECISE, CV_32F);
    parts.restReach.assign(static_cast<std::size_t>(pieces), 0.0);
    for (int y = 0; y < rest.rows; ++y) {
        const int* label = parts.rest.ptr<int>(y);
        const float* d = toBody.ptr<float>(y);
        for (int x = 0; x < rest.cols; ++x) {
            double& reach = parts.restReach[static_cast<std::size_t>(label[x])];
            if (label[x] > 0)
                reach = std::max(reach, static_cast<double>(d[x]));
        }
    }
    return parts;
}

// A moving average over `points`, narrowed towards the ends so that they stay where they are.
std::vector<cv::Point2d> averaged(const std::vector<cv::Point2d>& points) {
    const int n = static_cast<int>(points.size());
    std::vector<cv::Point2d> out(points.size());
    for (int i = 0; i < n; ++i) {
        const int half = std::min({kSmoothing, i, n - 1 - i});
        cv::Point2d sum(0, 0);
        for (int j = i - half; j <= i + half; ++j)
            sum += points[static_cast<std::size_t>(j)];
        out[static_cast<std::size_t>(i)] = sum / (2.0 * half + 1);
    }
    return out;
}

// Points one working pixel apart along the polyline through `points`, its ends kept.
std::vector<cv::Point2d> evenlySpaced(const std::vector<cv::Point2d>& points) {
    std::vector<cv::Point2d> even{points.front()};
    double carried = 0;  // length since the last point put down
    for (std::size_t i = 1; i < points.size(); ++i) {
        const cv::Point2d from = points[i - 1], to = points[i];
        const double length = cv::norm(to - from);
        double at = 1.0 - carried;
        while (at <= length) {
            even.push_back(from + (to - from) * (at / length));
            at += 1.0;
        }
        carried = length - (at - 1.0);
    }
    if (cv::norm(even.back() - points.back()) > 1e-9)
        even.push_back(points.back());
    return even;
}

float valueAt(const cv::Mat& distance, cv::Point2d p) {
    const int x = std::clamp(static_cast<int>(std::lround(p.x)), 0, distance.cols - 1);
    const int y = std::clamp(static_cast<int>(std::lround(p.y)), 0, distance.rows - 1);
    return distance.at<float>(y, x);
}

bool insideMask(const cv::Mat& mask, cv::Point2d p) {
    const long x = std::lround(p.x), y = std::lround(p.y);
    return x >= 0 && y >= 0 && x < mask.cols && y < mask.rows &&
           mask.at<uchar>(static_cast<int>(y), static_cast<int>(x)) != 0;
}

cv::Point2d unit(cv::Point2d v) {
    const double n = cv::norm(v);
    return n > 0 ? v / n : cv::Point2d(1, 0);
}

// Where the body's outline lies along rays from points of the working copy: first as far as the
// body without appendages reaches there, then, close to that, to a fraction of a full-size pixel
// on the grey levels of the picture (where they cross the outline's level), unless the body found
// in the picture goes on further than `slack` beyond: there an appendage goes on, or the working
// copy's end, and the reach of the body without appendages holds.
class Outline {
public:
    Outline(const ObjectRegion& region, const Working& working, const cv::Mat& body)
        : region_(region), working_(working), body_(body) {}

    // Full-size pixels from `from` (working pixels) along `direction` to the outline.
    double reach(cv::Point2d from, cv::Point2d direction, double slack) const {
        constexpr double step = 0.25;
        double t = 0;
        while (insideMask(body_, from + (t + step) * direction))
            t += step;
        const double k = working_.scale;
        const double reached = k * (t + step / 2);

        const cv::Point2d start = working_.toFull(from);
        const cv::Point2d bodyOrigin(region_.bodyOrigin.x(), region_.bodyOrigin.y());
        const auto inBody = [&](double s) {
            return insideMask(region_.body, start + s * direction - bodyOrigin);
        };
        double s = std::max(0.0, reached - 2 * k - 1);
        while (s > 0 && !inBody(s))
            s -= step;
        const double limit = reached + slack;
        while (s <= limit && inBody(s))
            s += step;
        if (s > limit)
            return reached;
        return crossingNear(start, direction, s);
    }

    cv::Point2d toFull(cv::Point2d p) const { return working_.toFull(p); }
    double scale() const { return working_.scale; }

private:
    // Where the grey levels cross the outline's level going out along the ray from `start`, near
    // `s`, the first step found outside the body.
    double crossingNear(cv::Point2d start, cv::Point2d direction, double s) const {
        constexpr double step = 0.125;
        const double level = std::abs(region_.outline - region_.background);
        double previous = contrastAt(start + (s - 1.0) * direction);
        for (double t = s - 1.0 + step; t <= s + 0.5; t += step) {
            const double c = contrastAt(start + t * direction);
            if (previous >= level && c < level)
                return t - step + step * (previous - level) / (previous - c);
            previous = c;
        }
        return s - step / 2;
    }

    // The contrast to the background at full-size point `p`, bilinear; none beyond the picture.
    double contrastAt(cv::Point2d p) const {
        const QRect& w = region_.window;
        const cv::Mat& g = region_.grey;
        const double x = p.x - w.left(), y = p.y - w.top();
        if (x < -0.5 || y < -0.5 || x > g.cols - 0.5 || y > g.rows - 0.5)
            return 0;
        const double cx = std::clamp(x, 0.0, g.cols - 1.0), cy = std::clamp(y, 0.0, g.rows - 1.0);
        const int x0 = static_cast<int>(cx), y0 = static_cast<int>(cy);
        const int x1 = std::min(x0 + 1, g.cols - 1), y1 = std::min(y0 + 1, g.rows - 1);
        const double fx = cx - x0, fy = cy - y0;
        const double v = (1 - fy) * ((1 - fx) * g.at<uchar>(y0, x0) + fx * g.at<uchar>(y0, x1)) +
                         fy * ((1 - fx) * g.at<uchar>(y1, x0) + fx * g.at<uchar>(y1, x1));
        return region_.dark ? region_.background - v : v - region_.background;
    }

    const ObjectRegion& region_;
    const Working& working_;
    const cv::Mat& body_;
};

// Each point moved across the path to the middle of the body's cross-section there. A thinned
// skeleton runs near the middle but not on it: thinning eats some directions faster than others,
// and a pixel more or less on either side tilts it. The move is the median of those of the
// points around, within half the body's width: where a leg leaves the body, the cross-sections
// beside it reach into its root, and they are a few among many.
std::vector<cv::Point2d> centred(const std::vector<cv::Point2d>& p, const Outline& outline,
                                 const cv::Mat& distance) {
    const int n = static_cast<int>(p.size());
    const double slack = outline.scale() + 1;
    std::vector<cv::Point2d> across(p.size());
    std::vector<double> move(p.size());
    for (int i = 0; i < n; ++i) {
        const cv::Point2d tangent =
            unit(p[static_cast<std::size_t>(std::min(n - 1, i + kSmoothing))] -
                 p[static_cast<std::size_t>(std::max(0, i - kSmoothing))]);
        const std::size_t at = static_cast<std::size_t>(i);
        across[at] = cv::Point2d(-tangent.y, tangent.x);
        const double a = outline.reach(p[at], across[at], slack);
        const double b = outline.reach(p[at], -across[at], slack);
        move[at] = 0.5 * (a - b) / outline.scale();
    }
    std::vector<cv::Point2d> out(p);
    std::vector<double> around;
    for (int i = 0; i < n; ++i) {
        const std::size_t at = static_cast<std::size_t>(i);
        const int half =
            std::max(kSmoothing, static_cast<int>(std::lround(0.5 * valueAt(distance, p[at]))));
        around.assign(move.begin() + std::max(0, i - half),
                      move.begin() + std::min(n, i + half + 1));
        std::nth_element(around.begin(), around.begin() + around.size() / 2, around.end());
        out[at] = p[at] + around[around.size() / 2] * across[at];
    }
    return out;
}

// The direction in which the midline leaves its first point, outwards, from the points up to
// `span` along it (one working pixel apart): the direction of the straight line that fits them
// best (least squares), or, where they bend away from it by a pixel or more, the tangent of the
// parabola that fits them best, so that a curved end is not carried on along the direction the
// curve had further in.
cv::Point2d leaving(const std::vector<cv::Point2d>& p, double span) {
    const int m = std::min(static_cast<int>(p.size()) - 1, std::max(2, static_cast<int>(span)));
    if (m < 2)
        return unit(p[0] - p[1]);
    const auto fit = [&](int terms) {
        cv::Mat a(m + 1, terms, CV_64F), xy(m + 1, 2, CV_64F);
        for (int j = 0; j <= m; ++j) {
            for (int t = 0; t < terms; ++t)
                a.at<double>(j, t) = std::pow(static_cast<double>(j), t);
            xy.at<double>(j, 0) = p[static_cast<std::size_t>(j)].x;
            xy.at<double>(j, 1) = p[static_cast<std::size_t>(j)].y;
        }
        cv::Mat c;
        cv::solve(a, xy, c, cv::DECOMP_SVD);
        return c;  // one row per power, columns x and y
    };
    const cv::Mat parabola = fit(3);
    const double bend = std::hypot(parabola.at<double>(2, 0), parabola.at<double>(2, 1)) * m * m;
    const cv::Mat c = bend >= 1 ? parabola : fit(2);
    return unit(-cv::Point2d(c.at<double>(1, 0), c.at<double>(1, 1)));
}

std::vector<QPointF> simplified(const std::vector<cv::Point2d>& points) {
    std::vector<cv::Point2f> in;
    in.reserve(points.size());
    for (const cv::Point2d& p : points)
        in.emplace_back(static_cast<float>(p.x), static_cast<float>(p.y));
    std::vector<cv::Point2f> out;
    // A quarter pixel: far below what shows, and straight bodies come out as one segment.
    cv::approxPolyDP(in, out, 0.25, false);
    std::vector<QPointF> result;
    result.reserve(out.size());
    for (const cv::Point2f& p : out)
        result.emplace_back(p.x, p.y);
    return result;
}

// How far beyond the end of the body without appendages the outline may lie, in full-size
// pixels, where the midline leaves that body from `from` along `direction`: into a piece of the
// rest that reaches no further out than one and a half times the discs' radius, a tip or a
// corner of the body the discs were too large for, as far as that piece reaches; into an
// appendage, not at all.
double endSlack(const BodyParts& parts, cv::Point2d from, cv::Point2d direction, double radius,
                int scale) {
    constexpr double step = 0.25;
    double t = 0;
    while (insideMask(parts.body, from + (t + step) * direction))
        t += step;
    const cv::Point2d out = from + (t + step) * direction;
    const long x = std::lround(out.x), y = std::lround(out.y);
    int piece = 0;
    if (x >= 0 && y >= 0 && x < parts.rest.cols && y < parts.rest.rows)
        piece = parts.rest.at<int>(static_cast<int>(y), static_cast<int>(x));
    if (piece == 0)
        return scale + 1.0;
    const double reach = parts.restReach[static_cast<std::size_t>(piece)];
    if (reach > kTipReach * radius + 0.5)
        return 0;
    return scale * (reach + 1) + 1;
}

}  // namespace

std::vector<QPointF> bodyMidline(const ObjectRegion& region) {
    const Working working = workingCopy(region);
    cv::Mat distance;
    cv::distanceTransform(working.mask, distance, cv::DIST_L2, cv::DIST_MASK_PRECISE, CV_32F);
    double widest = 0;
    cv::minMaxLoc(distance, nullptr, &widest);
    const double radius = kAppendage * widest;
    const BodyParts parts = withoutAppendages(working.mask, distance, radius);
    const cv::Mat& body = parts.body;
    const Outline outline(region, working, body);
    const auto endOf = [&](cv::Point2d from, cv::Point2d direction) {
        return outline.toFull(from) +
               outline.reach(from, direction,
                             endSlack(parts, from, direction, radius, working.scale)) *
                   direction;
    };

    cv::Mat skeleton = body.clone();
    thinToSkeleton(skeleton);
    const std::vector<cv::Point> path = longestSkeletonPath(skeleton);

    std::vector<cv::Point2d> midline;
    if (path.size() >= 2) {
        const std::vector<cv::Point2d> p =
            evenlySpaced(averaged(std::vector<cv::Point2d>(path.begin(), path.end())));
        const int n = static_cast<int>(p.size());
        const auto halfWidth = [&](int i) {
            return static_cast<double>(valueAt(distance, p[static_cast<std::size_t>(i)]));
        };
        // Points are one working pixel apart: index differences are lengths along the path.
        int first = 0;
        while (first < n - 1 && first < kEndTrim * halfWidth(first))
            ++first;
        int last = n - 1;
        while (last > 0 && n - 1 - last < kEndTrim * halfWidth(last))
            --last;
        if (last - first >= 2) {
            std::vector<cv::Point2d> kept(p.begin() + first, p.begin() + last + 1);
            for (int pass = 0; pass < 2; ++pass)
                kept = evenlySpaced(averaged(centred(kept, outline, distance)));
            std::vector<cv::Point2d> reversed(kept.rbegin(), kept.rend());
            const double spanA = kDirectionSpan * valueAt(distance, kept.front());
            const double spanB = kDirectionSpan * valueAt(distance, kept.back());
            midline.push_back(endOf(kept.front(), leaving(kept, spanA)));
            for (const cv::Point2d& q : kept)
                midline.push_back(working.toFull(q));
            midline.push_back(endOf(kept.back(), leaving(reversed, spanB)));
        }
    }
    if (midline.empty()) {
        // Too short for a skeleton to say anything: the body's main axis through its centre.
        const cv::Moments m = cv::moments(body, true);
        cv::Point2d centre(working.mask.cols / 2.0, working.mask.rows / 2.0);
        cv::Point2d axis(1, 0);
        if (m.m00 > 0) {
            centre = cv::Point2d(m.m10 / m.m00, m.m01 / m.m00);
            const double angle = 0.5 * std::atan2(2 * m.mu11, m.mu20 - m.mu02);
            axis = cv::Point2d(std::cos(angle), std::sin(angle));
        }
        midline.push_back(endOf(centre, -axis));
        midline.push_back(endOf(centre, axis));
    }
    return simplified(midline);
}
