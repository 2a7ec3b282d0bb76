/*
 * Searches a reduced grey copy of the picture twice, as it is and transposed, and measures at full
 * size the rows whose tick lengths follow a known pattern. The row with the smallest pitch error
 * relative to its pitch wins across both searches. Losing candidates are kept until the unit is
 * settled, because a row of sixteenths can still tell whether a winning row of tenths counts
 * millimetres or tenths of an inch.
 */
#include "ruler/ruler_finder.h"

#include <cmath>

#include <opencv2/core/utility.hpp>

#include "autolength/picture_window.h"
#include "ruler/reduced_grey.h"
#include "ruler/tick_pattern.h"
#include "ruler/tick_refinement.h"
#include "ruler/tick_rows.h"
#include "ruler/tick_tracks.h"

namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kScalesAgree = 0.03;

struct Candidate {
    TickPattern pattern;
    MeasuredRow row;
    bool bright;
};

void addCandidates(const PicturePixels& picture, const cv::Mat& grey, ScanFrame frame,
                   std::vector<Candidate>& found) {
    for (const TickRow& row : tickRows(findTickTracks(grey), kMinRulerTicks)) {
        std::vector<TickLength> lengths;
        // Gathered ticks have no say in the pattern but stay in the row that is measured.
        for (const TickRow::Tick& t : row.ticks)
            if (!t.gathered)
                lengths.push_back({t.index, row.length(t)});
        const std::optional<TickPattern> pattern = tickPattern(lengths);
        if (!pattern)
            continue;
        std::optional<MeasuredRow> measured = measureRow(picture, row, frame, kMinRulerTicks);
        if (measured)
            found.push_back({*pattern, std::move(*measured), row.bright});
    }
}

// What one division of a scale of tenths is, in millimetres: 1, or 2.54 when the picture says so.
double tenthsDivision(const Candidate& tenths, const std::vector<Candidate>& all,
                      std::optional<double> statedPixelsPerMm) {
    for (const Candidate& c : all) {
        if (c.pattern.scale != TickScale::Sixteenths)
            continue;
        // At a pitch of 37.5 an inch is 600 pixels: tenths at pitch 60 give 10 * 60 / 600 = 1, so
        // 2.54 mm, while a pitch of 23.6 gives 25.4 * 23.6 / 600 = 0.999, so 1 mm.
        const double pixelsPerInch = 16 * c.row.pitch;
        if (std::abs(10 * tenths.row.pitch / pixelsPerInch - 1) <= kScalesAgree)
            return 2.54;
        if (std::abs(kMmPerInch * tenths.row.pitch / pixelsPerInch - 1) <= kScalesAgree)
            return 1;
    }
    if (statedPixelsPerMm && *statedPixelsPerMm > 0) {
        // Logarithms weigh too large and too small a ratio alike. With 10 pixels per mm stated, a
        // pitch of 25 is 0.92 off as millimetres but 0.02 off as tenths of an inch.
        const double asMm = std::abs(std::log(tenths.row.pitch / *statedPixelsPerMm));
        const double asInch = std::abs(std::log(tenths.row.pitch / 2.54 / *statedPixelsPerMm));
        if (asInch < asMm)
            return 2.54;
    }
    return 1;
}

}  // namespace

std::optional<Ruler> findRuler(const QImage& image, std::optional<double> statedPixelsPerMm,
                               const LoadedPixels* asLoaded) {
    if (image.isNull())
        return std::nullopt;
    const PicturePixels picture{image, asLoaded};
    const int factor = reductionFactor(image.size());
    const cv::Mat grey = reducedGrey(image, factor, asLoaded);
    if (grey.empty())
        return std::nullopt;
    // Ticks standing up in the rows of the reduced copy (a ruler lying across), and in its
    // columns (a ruler standing): two searches that share nothing, side by side.
    const cv::Mat standing = grey.t();
    std::vector<Candidate> found[2];
    // Each search appends only to its own vector, so no lock is needed.
    cv::parallel_for_(cv::Range(0, 2), [&](const cv::Range& range) {
        for (int i = range.start; i < range.end; ++i)
            addCandidates(picture, i == 0 ? grey : standing, {factor, i == 1}, found[i]);
    });
    std::vector<Candidate> candidates = std::move(found[0]);
    candidates.insert(candidates.end(), found[1].begin(), found[1].end());

    const Candidate* best = nullptr;
    for (const Candidate& c : candidates)
        if (!best || c.row.pitchError / c.row.pitch < best->row.pitchError / best->row.pitch)
            best = &c;
    if (!best)
        return std::nullopt;

    Ruler ruler;
    ruler.pitch = best->row.pitch;
    if (best->pattern.scale == TickScale::Sixteenths) {
        ruler.unit = RulerUnit::SixteenthsOfAnInch;
        ruler.divisionMm = kMmPerInch / 16;
    } else {
        ruler.divisionMm = tenthsDivision(*best, candidates, statedPixelsPerMm);
        // Comparing exactly is sound, as tenthsDivision returns the literal 1 or 2.54.
        ruler.unit = ruler.divisionMm == 1 ? RulerUnit::Millimetres : RulerUnit::TenthsOfAnInch;
    }
    ruler.pixelsPerMm = ruler.pitch / ruler.divisionMm;
    // The division is an exact constant, so the pitch's relative error is also that of
    // pixelsPerMm.
    ruler.uncertainty = best->row.pitchError / best->row.pitch;
    ruler.degrees = best->row.degrees;
    ruler.lightOnDark = best->bright;
    // A measured row is never empty. Gaps survive the shift: indices 3, 4, 6 become 0, 1, 3.
    const int first = best->row.ticks.front().index;
    for (const MeasuredRow::Tick& t : best->row.ticks)
        ruler.ticks.push_back({t.index - first, t.line});
    return ruler;
}
