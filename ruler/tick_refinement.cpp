#include "ruler/tick_refinement.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "autolength/picture_window.h"
#include "ruler/median.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// At most this many scan lines across a tick are measured.
constexpr int kMaxLines = 48;
// A scan line whose dip is shallower than half the tick's median is covered or broken.
constexpr double kLineDepthShare = 0.5;
// The band of the ticks measured: where nearly all of them are, less this share at either end.
constexpr double kBandMargin = 0.15;

double quantile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(q * double(v.size() - 1) + 0.5)];
}

// Sums for a straight line c = alpha + beta s through points.
struct LineSums {
    double n = 0, s = 0, c = 0, ss = 0, sc = 0;
    void add(double si, double ci) {
        n += 1;
        s += si;
        c += ci;
        ss += si * si;
        sc += si * ci;
    }
    double sMean() const { return s / n; }
    double cMean() const { return c / n; }
    double sxx() const { return ss - s * s / n; }
    double sxy() const { return sc - s * c / n; }
};

struct LinePoint {
    double s, c, depth;
};

// The centre of the dip (or peak) on one scan line near `guess`: the mean of its contrast to the
// ground over a window `half` pixels to either side (pixels cut by the window's ends counted in
// part), the ground a straight line between the window's ends. At most half a pitch
// to either side, the window holds one tick; re-centred on its result, it settles on the tick's
// middle. False when the window leaves the part of the picture read.
bool lineCentre(const std::function<int(int)>& value, int low, int high, double guess, double half,
                bool bright, LinePoint& point) {
    double centre = guess;
    double depth = 0;
    for (int pass = 0; pass < 4; ++pass) {
        const double from = centre - half, to = centre + half;
        const int first = static_cast<int>(std::lround(from)),
                  last = static_cast<int>(std::lround(to));
        if (first < low || last > high || last - first < 2)
            return false;
        // The ground at the window's very ends, read between pixels: where it is taken must not
        // depend on where the centre falls among them.
        const auto at = [&](double q) {
            const int i = static_cast<int>(std::floor(q));
            const double t = q - i;
            return (1 - t) * value(std::clamp(i, low, high)) +
                   t * value(std::clamp(i + 1, low, high));
        };
        const double left = at(from), right = at(to);
        const auto contrast = [&](int q) {
            const double ground = left + (right - left) * (q - from) / (to - from);
            return std::max(0.0, bright ? value(q) - ground : ground - value(q));
        };
        depth = 0;
        double weights = 0, moment = 0;
        for (int q = first; q <= last; ++q) {
            const double share =
                std::clamp(std::min(q + 0.5, to) - std::max(q - 0.5, from), 0.0, 1.0);
            const double c = contrast(q);
            depth = std::max(depth, c);
            weights += share * c;
            moment += share * c * q;
        }
        if (weights <= 0)
            return false;
        centre = moment / weights;
    }
    point.c = centre;
    point.depth = depth;
    return true;
}

// A straight line through `points`, the farthest from it dropped once; false for fewer than 3.
bool fitTick(std::vector<LinePoint>& points, LineSums& sums) {
    for (int pass = 0; pass < 2; ++pass) {
        if (points.size() < 3)
            return false;
        sums = LineSums();
        for (const LinePoint& p : points)
            sums.add(p.s, p.c);
        const double beta = sums.sxx() > 0 ? sums.sxy() / sums.sxx() : 0;
        const double alpha = sums.cMean() - beta * sums.sMean();
        std::vector<double> residuals;
        for (const LinePoint& p : points)
            residuals.push_back(std::abs(p.c - alpha - beta * p.s));
        const double limit = std::max(0.15, 3 * 1.4826 * median(residuals));
        if (pass == 1)
            break;
        std::vector<LinePoint> kept;
        for (std::size_t i = 0; i < points.size(); ++i)
            if (residuals[i] <= limit)
                kept.push_back(points[i]);
        points.swap(kept);
    }
    return true;
}

struct TickLine {
    int index;
    LineSums sums;
    double sFrom, sTo;  // its length along the scan lines, full size
};

}  // namespace

std::optional<MeasuredRow> measureRow(const PicturePixels& picture, const TickRow& row,
                                      ScanFrame frame, int minTicks) {
    const int f = frame.factor;
    const double c0 = (f - 1) / 2.0;  // a reduced pixel's centre in full-size pixels
    const double norm = std::sqrt(1 + row.slope * row.slope);
    const int qSize = frame.transposed ? picture.image.height() : picture.image.width();
    const int sSize = frame.transposed ? picture.image.width() : picture.image.height();
    const double fullPitch = row.pitch * f;

    // The band along the ticks that nearly all of them span.
    std::vector<double> froms, tos;
    for (const TickRow::Tick& t : row.ticks) {
        froms.push_back(t.from);
        tos.push_back(t.to);
    }
    double bandFrom = quantile(froms, 0.9), bandTo = quantile(tos, 0.1);
    const bool band = bandTo - bandFrom >= 2;

    std::vector<TickLine> measured;
    std::vector<LinePoint> points;
    for (const TickRow::Tick& t : row.ticks) {
        double from = band ? bandFrom : t.from, to = band ? bandTo : t.to;
        const double margin = std::max(0.5, kBandMargin * (to - from));
        from += margin;
        to -= margin;
        // The tick's middle, then the rows of the grey picture where its line is at `along`, then
        // full-size lines.
        const double tx = (t.x0 + t.x1) / 2, ty = (t.y0 + t.y1) / 2;
        const auto rowAt = [&](double along) {
            return (along * norm - row.slope * tx + row.slope * row.slope * ty) /
                   (1 + row.slope * row.slope);
        };
        const auto fullS = [&](double along) { return f * rowAt(along) + c0; };
        const auto predicted = [&](double s) {
            return f * tx + c0 + row.slope * (s - c0 - f * ty);
        };
        const int sLow = std::max(0, static_cast<int>(std::ceil(fullS(std::min(from, to)))));
        const int sHigh =
            std::min(sSize - 1, static_cast<int>(std::floor(fullS(std::max(from, to)))));
        if (sHigh < sLow)
            continue;
        // The tick and a little ground on either side, at most half a pitch.
        const double half = std::min(0.5 * fullPitch, f * t.width + f + 2);
        const double q1 = predicted(sLow), q2 = predicted(sHigh);
        const int reach = static_cast<int>(std::ceil(2 * half)) + 1;
        const int qLow = std::max(0, static_cast<int>(std::floor(std::min(q1, q2))) - reach);
        const int qHigh =
            std::min(qSize - 1, static_cast<int>(std::ceil(std::max(q1, q2))) + reach);
        if (qHigh - qLow < reach)
            continue;
        const QRect rect = frame.transposed ? QRect(QPoint(sLow, qLow), QPoint(sHigh, qHigh))
                                            : QRect(QPoint(qLow, sLow), QPoint(qHigh, sHigh));
        const cv::Mat grey = smoothedGrey(PicturePixels{picture}, rect);

        points.clear();
        const int lines = sHigh - sLow + 1;
        const int step = std::max(1, lines / kMaxLines);
        for (int s = sLow + (lines - 1) % step / 2; s <= sHigh; s += step) {
            const auto value = [&](int q) {
                return frame.transposed ? int(grey.at<uchar>(q - qLow, s - sLow))
                                        : int(grey.at<uchar>(s - sLow, q - qLow));
            };
            LinePoint p{double(s), 0, 0};
            if (lineCentre(value, qLow, qHigh, predicted(s), half, row.bright, p))
                points.push_back(p);
        }
        std::vector<double> depths;
        for (const LinePoint& p : points)
            depths.push_back(p.depth);
        const double typical = median(depths);
        std::erase_if(points,
                      [&](const LinePoint& p) { return p.depth < kLineDepthShare * typical; });
        TickLine line{t.index, {}, fullS(t.from), fullS(t.to)};
        if (fitTick(points, line.sums))
            measured.push_back(line);
    }
    if (static_cast<int>(measured.size()) < minTicks)
        return std::nullopt;

    // The ticks' direction is the row's, at right angles to the line of their common ends: the
    // length of the ruler makes it far surer than the ticks' own few pixels, which lean towards
    // the pixel grid where a tick is thin.
    const double slope = row.slope;
    const double fullNorm = std::sqrt(1 + slope * slope);

    // Place against index, fitted twice: the second time without the ticks far off the first (a
    // tick half hidden, a mark taken for one).
    std::vector<double> across(measured.size());
    for (std::size_t i = 0; i < measured.size(); ++i)
        across[i] = (measured[i].sums.cMean() - slope * measured[i].sums.sMean()) / fullNorm;
    std::vector<char> used(measured.size(), 1);
    double pitch = 0, offset = 0, error = 0;
    int count = 0;
    for (int pass = 0; pass < 2; ++pass) {
        LineSums fit;
        for (std::size_t i = 0; i < measured.size(); ++i)
            if (used[i])
                fit.add(measured[i].index, across[i]);
        count = static_cast<int>(fit.n);
        if (count < std::max(minTicks, 3) || fit.sxx() <= 0)
            return std::nullopt;
        pitch = fit.sxy() / fit.sxx();
        offset = fit.cMean() - pitch * fit.sMean();
        std::vector<double> residuals;
        double squares = 0;
        for (std::size_t i = 0; i < measured.size(); ++i) {
            const double r = across[i] - offset - pitch * measured[i].index;
            if (used[i]) {
                residuals.push_back(std::abs(r));
                squares += r * r;
            }
        }
        error = std::sqrt(squares / (count - 2) / fit.sxx());
        if (pass == 1)
            break;
        // Four robust sigmas, but never less than 2 % of a pitch: where the others scatter by
        // a hundredth of a pixel, a tick off by a tenth is no misreading.
        const double limit = std::max({0.05, 0.02 * pitch, 4 * 1.4826 * median(residuals)});
        for (std::size_t i = 0; i < measured.size(); ++i)
            if (std::abs(across[i] - offset - pitch * measured[i].index) > limit)
                used[i] = 0;
    }

    MeasuredRow result;
    result.pitch = pitch;
    result.pitchError = error;
    // Across grows along (1, -slope) of the scan frame's (q, s).
    const double dq = 1 / fullNorm, ds = -slope / fullNorm;
    result.degrees =
        frame.transposed ? std::atan2(dq, ds) * 180 / kPi : std::atan2(ds, dq) * 180 / kPi;
    for (std::size_t i = 0; i < measured.size(); ++i) {
        if (!used[i])
            continue;
        const TickLine& m = measured[i];
        const auto q = [&](double s) { return m.sums.cMean() + slope * (s - m.sums.sMean()); };
        const auto point = [&](double s) {
            return frame.transposed ? QPointF(s, q(s)) : QPointF(q(s), s);
        };
        result.ticks.push_back({m.index, QLineF(point(m.sFrom), point(m.sTo)), across[i]});
    }
    return result;
}
