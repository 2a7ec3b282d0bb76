#include "ruler/tick_rows.h"
#include "ruler/median.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>

namespace {

// A tick is at least 2.5 times as long as it is wide: dust and round specks are not.
constexpr double kElongation = 2.5;
// A track of less than this share of its group's typical contrast is no tick: the ringing of JPEG
// blocks between ticks that lie on the blocks' grid makes such faint ones.
constexpr double kFaintShare = 0.35;
// A group becomes a piece of a row with this many ticks.
constexpr int kPieceTicks = 6;
// A tick lies on the row's grid within this share of the pitch.
constexpr double kOnGrid = 0.3;
// A piece continues a larger one when most of its ticks (80 %) fall on the larger one's grid,
// its pitch is within 3 % of it, and its ticks span the same band along themselves.
constexpr double kOnGridShare = 0.8;
constexpr double kPitchMatch = 0.03;
// A track gathered into a row is parallel to its ticks within 0.2 (11 degrees): a short track's
// own slope is rough.
constexpr double kGatherSlope = 0.2;

// The slope of a robust straight line y = a + m x through `points` (least squares, fitted again
// without the points far off it) and the median distance of the points from it.
std::pair<double, double> lineThrough(const std::vector<std::pair<double, double>>& points) {
    std::vector<char> used(points.size(), 1);
    double slope = 0, scatter = 1e9;
    for (int pass = 0; pass < 3; ++pass) {
        double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (std::size_t i = 0; i < points.size(); ++i) {
            if (!used[i])
                continue;
            const auto [x, y] = points[i];
            n += 1;
            sx += x;
            sy += y;
            sxx += x * x;
            sxy += x * y;
        }
        const double d = n * sxx - sx * sx;
        if (n < 2 || d <= 0)
            return {slope, 1e9};
        slope = (n * sxy - sx * sy) / d;
        const double a = (sy - slope * sx) / n;
        std::vector<double> distances;
        for (const auto& [x, y] : points)
            distances.push_back(std::abs(y - a - slope * x));
        scatter = median(distances);
        for (std::size_t i = 0; i < points.size(); ++i)
            used[i] = distances[i] <= std::max(1.0, 3 * 1.4826 * scatter);
    }
    return {slope, scatter};
}

// The ticks' direction: at right angles to the ruler's axis, which the ticks' common ends mark
// (their starts, their ends, or, for ticks centred on a line, their middles: whichever lie best
// on a line), with the whole row as leverage. A track's own slope is bent by a number beside
// its tip and by the pixels of a short tick.
double tickSlope(const std::vector<TickRow::Tick>& ticks) {
    std::vector<std::pair<double, double>> starts, ends, middles;
    for (const TickRow::Tick& t : ticks) {
        starts.emplace_back(t.x0, t.y0);
        ends.emplace_back(t.x1, t.y1);
        middles.emplace_back((t.x0 + t.x1) / 2, (t.y0 + t.y1) / 2);
    }
    std::pair<double, double> best = lineThrough(starts);
    for (const auto& points : {ends, middles}) {
        const std::pair<double, double> line = lineThrough(points);
        if (line.second < best.second)
            best = line;
    }
    // The axis y = a + m x runs along (1, m); the ticks along (-m, 1).
    return -best.first;
}

// Across and along of every tick for the row's slope: across is where its line x = x0 + slope y
// through its middle crosses y = 0, measured perpendicular to the ticks; along is the position
// down that line.
void place(TickRow& row) {
    const double s = row.slope, norm = std::sqrt(1 + s * s);
    for (TickRow::Tick& t : row.ticks) {
        const double x = (t.x0 + t.x1) / 2, y = (t.y0 + t.y1) / 2;
        t.across = (x - s * y) / norm;
        const double a0 = (s * t.x0 + t.y0) / norm, a1 = (s * t.x1 + t.y1) / norm;
        t.from = std::min(a0, a1);
        t.to = std::max(a0, a1);
    }
}

// Index and across of every tick, fitted: across = offset + pitch index.
void fitGrid(TickRow& row) {
    double n = 0, sk = 0, sa = 0, skk = 0, ska = 0;
    for (const TickRow::Tick& t : row.ticks) {
        n += 1;
        sk += t.index;
        sa += t.across;
        skk += double(t.index) * t.index;
        ska += t.index * t.across;
    }
    const double d = n * skk - sk * sk;
    if (d <= 0)
        return;
    row.pitch = (n * ska - sk * sa) / d;
    row.offset = (sa - row.pitch * sk) / n;
}

// Indices on the grid of the row's pitch and offset; ticks off the grid dropped, those of one
// index joined (a tick broken in two), the first index made 0.
bool onGrid(TickRow& row) {
    std::map<int, TickRow::Tick> byIndex;
    for (const TickRow::Tick& t : row.ticks) {
        const double steps = (t.across - row.offset) / row.pitch;
        const int index = static_cast<int>(std::lround(steps));
        if (std::abs(steps - index) > kOnGrid)
            continue;
        auto [it, fresh] = byIndex.emplace(index, t);
        if (fresh)
            continue;
        // One line from the end of either that lies first to the end of either that lies last.
        TickRow::Tick& joined = it->second;
        joined.gathered = joined.gathered && t.gathered;
        const double s = row.slope, norm = std::sqrt(1 + s * s);
        const auto along = [&](double x, double y) { return (s * x + y) / norm; };
        if (along(t.x0, t.y0) < along(joined.x0, joined.y0)) {
            joined.x0 = t.x0;
            joined.y0 = t.y0;
        }
        if (along(t.x1, t.y1) > along(joined.x1, joined.y1)) {
            joined.x1 = t.x1;
            joined.y1 = t.y1;
        }
        const double total = joined.points + t.points;
        joined.width = (joined.width * joined.points + t.width * t.points) / total;
        joined.depth = (joined.depth * joined.points + t.depth * t.points) / total;
        joined.points = static_cast<int>(total);
    }
    row.ticks.clear();
    if (byIndex.size() < 2)
        return false;
    const int first = byIndex.begin()->first;
    row.offset += first * row.pitch;
    for (auto& [i, t] : byIndex) {
        t.index = i - first;
        row.ticks.push_back(t);
    }
    place(row);
    return true;
}

// The ticks sorted along the row and given indices from their gaps, the grid fitted to them.
bool index(TickRow& row) {
    place(row);
    std::vector<TickRow::Tick>& ticks = row.ticks;
    std::sort(ticks.begin(), ticks.end(),
              [](const auto& a, const auto& b) { return a.across < b.across; });
    std::vector<double> gaps;
    for (std::size_t i = 1; i < ticks.size(); ++i) {
        const double gap = ticks[i].across - ticks[i - 1].across;
        if (gap > 1.5)
            gaps.push_back(gap);
    }
    if (gaps.empty())
        return false;
    // The commonest gap is one pitch; a tick missed leaves a gap of two, a cover one of many.
    row.pitch = median(gaps);
    ticks[0].index = 0;
    for (std::size_t i = 1; i < ticks.size(); ++i)
        ticks[i].index =
            ticks[i - 1].index +
            static_cast<int>(std::lround((ticks[i].across - ticks[i - 1].across) / row.pitch));
    row.offset = ticks[0].across;
    fitGrid(row);
    if (!onGrid(row))
        return false;
    fitGrid(row);
    return row.pitch > 0;
}

TickRow::Tick tickOf(const TickTrack& t) {
    TickRow::Tick tick;
    const auto x = [&](double y) { return t.xMean + t.slope * (y - t.yMean); };
    tick.x0 = x(t.firstRow - 0.5);
    tick.y0 = t.firstRow - 0.5;
    tick.x1 = x(t.lastRow + 0.5);
    tick.y1 = t.lastRow + 0.5;
    tick.width = t.width;
    tick.depth = t.depth;
    tick.points = t.points;
    return tick;
}

double medianOf(const std::vector<TickRow::Tick>& ticks, double TickRow::Tick::*field) {
    std::vector<double> v;
    for (const TickRow::Tick& t : ticks)
        v.push_back(t.*field);
    return median(v);
}

// Whether `small` continues `large`: laid on the larger one's grid with its slope, most of its
// ticks fall on it, at the same pitch, over the same band along the ticks.
bool continues(const TickRow& large, const TickRow& small) {
    if (large.bright != small.bright ||
        std::abs(small.pitch - large.pitch) > kPitchMatch * large.pitch)
        return false;
    TickRow laid = small;
    laid.slope = large.slope;
    place(laid);
    int onIt = 0;
    for (const TickRow::Tick& t : laid.ticks) {
        const double steps = (t.across - large.offset) / large.pitch;
        if (std::abs(steps - std::round(steps)) <= kOnGrid)
            ++onIt;
    }
    if (onIt < kOnGridShare * double(laid.ticks.size()))
        return false;
    const double band = std::max(3.0, 0.3 * (medianOf(large.ticks, &TickRow::Tick::to) -
                                             medianOf(large.ticks, &TickRow::Tick::from)));
    return std::abs(medianOf(laid.ticks, &TickRow::Tick::from) -
                    medianOf(large.ticks, &TickRow::Tick::from)) <= band &&
           std::abs(medianOf(laid.ticks, &TickRow::Tick::to) -
                    medianOf(large.ticks, &TickRow::Tick::to)) <= band;
}

// The tracks that lie on the row's grid, within the band along the ticks that most of its ticks
// span and within a few pitches of its ends, taken in: the pieces of ticks that noise kept out
// of every group large enough to make a piece.
void gather(TickRow& row, const std::vector<TickTrack>& tracks) {
    std::vector<double> froms, tos;
    for (const TickRow::Tick& t : row.ticks) {
        froms.push_back(t.from);
        tos.push_back(t.to);
    }
    std::sort(froms.begin(), froms.end());
    std::sort(tos.begin(), tos.end());
    const double bandFrom = froms[froms.size() * 9 / 10], bandTo = tos[tos.size() / 10];
    if (bandTo - bandFrom < 2)
        return;
    const double typical = medianOf(row.ticks, &TickRow::Tick::depth);
    TickRow candidates = row;
    candidates.ticks.clear();
    for (const TickTrack& track : tracks) {
        if (track.bright != row.bright || std::abs(track.slope - row.slope) > kGatherSlope ||
            track.rows() < kElongation * track.width || track.depth < kFaintShare * typical)
            continue;
        candidates.ticks.push_back(tickOf(track));
        candidates.ticks.back().gathered = true;
    }
    place(candidates);
    std::map<int, std::vector<TickRow::Tick>> byIndex;
    std::set<int> have;
    for (const TickRow::Tick& t : row.ticks)
        have.insert(t.index);
    for (const TickRow::Tick& t : candidates.ticks) {
        const double steps = (t.across - row.offset) / row.pitch;
        const int index = static_cast<int>(std::lround(steps));
        const double overlap = std::min(t.to, bandTo) - std::max(t.from, bandFrom);
        if (std::abs(steps - index) <= kOnGrid && overlap >= 0.5 * (bandTo - bandFrom))
            byIndex[index].push_back(t);
    }
    // Inside the row's ends anything on the grid; beyond them, as long as the ticks go on.
    int first = *have.begin(), last = *have.rbegin();
    for (auto& [index, ticks] : byIndex)
        if (index >= first && index <= last)
            row.ticks.insert(row.ticks.end(), ticks.begin(), ticks.end());
    for (int i = last + 1; byIndex.count(i) || byIndex.count(i + 1); ++i)
        for (int j : {i, i + 1})
            if (byIndex.count(j) && j > last) {
                row.ticks.insert(row.ticks.end(), byIndex[j].begin(), byIndex[j].end());
                last = j;
            }
    for (int i = first - 1; byIndex.count(i) || byIndex.count(i - 1); --i)
        for (int j : {i, i - 1})
            if (byIndex.count(j) && j < first) {
                row.ticks.insert(row.ticks.end(), byIndex[j].begin(), byIndex[j].end());
                first = j;
            }
    onGrid(row);
    fitGrid(row);
}

}  // namespace

std::vector<TickRow> tickRows(const std::vector<TickTrack>& tracks, int minTicks) {
    std::map<int, std::vector<TickRow::Tick>> groups;
    std::map<int, bool> brightness;
    for (const TickTrack& t : tracks) {
        if (t.periodicRows < 2 || t.rows() < kElongation * t.width)
            continue;
        groups[t.group].push_back(tickOf(t));
        brightness[t.group] = t.bright;
    }
    std::vector<TickRow> pieces;
    for (auto& [group, ticks] : groups) {
        const double typical = medianOf(ticks, &TickRow::Tick::depth);
        std::erase_if(ticks,
                      [&](const TickRow::Tick& t) { return t.depth < kFaintShare * typical; });
        if (static_cast<int>(ticks.size()) < kPieceTicks)
            continue;
        TickRow row;
        row.bright = brightness[group];
        row.ticks = std::move(ticks);
        row.slope = tickSlope(row.ticks);
        if (index(row) && static_cast<int>(row.ticks.size()) >= kPieceTicks)
            pieces.push_back(std::move(row));
    }
    // The largest piece first takes in every piece that continues it, then the next.
    std::sort(pieces.begin(), pieces.end(),
              [](const TickRow& a, const TickRow& b) { return a.ticks.size() > b.ticks.size(); });
    std::vector<TickRow> rows;
    std::vector<char> taken(pieces.size(), 0);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (taken[i])
            continue;
        TickRow row = pieces[i];
        for (bool grown = true; grown;) {
            grown = false;
            for (std::size_t j = i + 1; j < pieces.size(); ++j) {
                if (taken[j] || !continues(row, pieces[j]))
                    continue;
                taken[j] = 1;
                // Its ticks on this row's grid, then the direction and grid of them all.
                row.ticks.insert(row.ticks.end(), pieces[j].ticks.begin(), pieces[j].ticks.end());
                place(row);
                onGrid(row);
                row.slope = tickSlope(row.ticks);
                place(row);
                fitGrid(row);
                onGrid(row);
                fitGrid(row);
                grown = true;
            }
        }
        gather(row, tracks);
        if (static_cast<int>(row.ticks.size()) >= minTicks)
            rows.push_back(std::move(row));
    }
    return rows;
}
