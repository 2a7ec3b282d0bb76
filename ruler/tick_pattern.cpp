#include "ruler/tick_pattern.h"

#include "ruler/median.h"

#include <algorithm>
#include <cmath>

namespace {

// A longer kind of tick is at least this much longer than the next shorter kind (medians), and
// by two pixels; nearly every tick of the shorter kind lies below the middle between them, and
// most of the longer kind, which are few (a broken tick among them), above it.
constexpr double kTenthsStep = 1.15;
constexpr double kSixteenthsStep = 1.12;
constexpr double kLonger = 2;
constexpr double kShorterAgree = 0.85;
constexpr double kLongerAgree = 0.7;

int modulo(int a, int m) {
    return ((a % m) + m) % m;
}

// Whether the ticks of `shorter` and `longer` fall apart by length: their medians `step` apart,
// and enough of each on its side of the geometric middle.
bool apart(const std::vector<double>& shorter, const std::vector<double>& longer, double step) {
    if (shorter.empty() || longer.empty())
        return false;
    const double s = median(shorter), l = median(longer);
    if (l < step * s || l < s + kLonger)
        return false;
    const double middle = std::sqrt(s * l);
    const auto share = [&](const std::vector<double>& v, bool below) {
        const auto n = std::count_if(v.begin(), v.end(),
                                     [&](double x) { return below ? x < middle : x > middle; });
        return double(n) / double(v.size());
    };
    return share(shorter, true) >= kShorterAgree && share(longer, false) >= kLongerAgree;
}

// Longer every 5th: the rest against the shorter of the 5th and 10th kinds, and the longer of
// them at least nearly as long.
std::optional<TickPattern> tenths(const std::vector<TickLength>& ticks) {
    for (int phase = 0; phase < 5; ++phase) {
        std::vector<double> rest, fifth, tenth;
        for (const TickLength& t : ticks) {
            const int k = modulo(t.index - phase, 10);
            (k == 0 ? tenth : k == 5 ? fifth : rest).push_back(t.length);
        }
        if (fifth.size() + tenth.size() < 2)
            continue;
        // The longest kind: the one of the greater median (of equal ones, either).
        const bool fifthLonger = !fifth.empty() && (tenth.empty() || median(fifth) > median(tenth));
        const std::vector<double>& longest = fifthLonger ? fifth : tenth;
        const std::vector<double>& middle = fifthLonger ? tenth : fifth;
        if (!apart(rest, middle.empty() ? longest : middle, kTenthsStep))
            continue;
        return TickPattern{TickScale::Tenths, fifthLonger ? phase + 5 : phase};
    }
    return std::nullopt;
}

// Kinds 0 (odd sixteenths) to 4 (whole inches): each of the first three present and longer than
// the kind before, the half and whole inch, where there are such ticks, no shorter than a
// quarter.
std::optional<TickPattern> sixteenths(const std::vector<TickLength>& ticks) {
    for (int phase = 0; phase < 16; ++phase) {
        std::vector<double> kind[5];
        for (const TickLength& t : ticks) {
            int k = modulo(t.index - phase, 16), level = 0;
            if (k == 0)
                level = 4;
            else
                while (k % 2 == 0) {
                    k /= 2;
                    ++level;
                }
            kind[level].push_back(t.length);
        }
        if (!apart(kind[0], kind[1], kSixteenthsStep) || !apart(kind[1], kind[2], kSixteenthsStep))
            continue;
        std::vector<double> upper = kind[3];
        upper.insert(upper.end(), kind[4].begin(), kind[4].end());
        if (!upper.empty() && median(upper) < median(kind[2]))
            continue;
        return TickPattern{TickScale::Sixteenths, phase};
    }
    return std::nullopt;
}

}  // namespace

std::optional<TickPattern> tickPattern(const std::vector<TickLength>& ticks) {
    if (std::optional<TickPattern> p = tenths(ticks))
        return p;
    return sixteenths(ticks);
}
