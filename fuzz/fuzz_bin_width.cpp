// The bin width field and the histogram on any text and any sizes: the typed text read as the
// page reads it, held against a second reading of the same syntax written the plain way; the
// 1-2-5 steps of the width; the histogram at that width (widened as needed, or refused as not
// drawable) and at the automatic width. Checks what each promises.
//
// Input: byte 0 chooses the text's encoding (bit 0: UTF-16 little-endian, else one character per
// byte) and the decimal separator (bits 1 and 2: ".", ",", the Arabic one, or none); byte 1 the
// most bins (1 to 100). Then the text, up to a line feed. Then the sizes, each a tag byte (its
// low four bits the group, 0 to 13; its high four the kind) and the value: kinds 0 to 7 whole
// pixels from four bytes, 8 to 13 hundredths of a millimetre from four bytes, 14 and 15 any
// double from eight.

#include <QString>
#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "statistics/bin_width.h"
#include "statistics/histogram.h"
#include "statistics/sorted_groups.h"
#include "statistics/value_order.h"

namespace {

constexpr int kGroups = 14;

QString separatorOf(std::uint8_t flags) {
    switch ((flags >> 1) & 3) {
        case 0:
            return QStringLiteral(".");
        case 1:
            return QStringLiteral(",");
        case 2:
            return QString(QChar(0x066B));
        default:
            return QString();
    }
}

QString textOf(FuzzInput& in, bool utf16) {
    QString text;
    const std::uint8_t* unit = nullptr;
    while (in.take(utf16 ? 2 : 1, unit)) {
        const char16_t c = utf16 ? char16_t(unit[0] | unit[1] << 8) : char16_t(unit[0]);
        if (c == u'\n')
            break;
        text += QChar(c);
    }
    return text;
}

// Digits with at most one full stop among them, after blanks are trimmed and the separator made
// a full stop; a positive finite value.
std::optional<double> plainReading(const QString& text, const QString& separator) {
    QString t = text.trimmed();
    if (!separator.isEmpty() && separator != u".")
        t.replace(separator, QStringLiteral("."));
    std::string ascii;
    int digits = 0, stops = 0;
    for (const QChar c : t) {
        if (c == u'.')
            ++stops;
        else if (c >= u'0' && c <= u'9')
            ++digits;
        else
            return std::nullopt;
        ascii.push_back(static_cast<char>(c.unicode()));
    }
    if (digits == 0 || stops > 1)
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (error != std::errc() || end != ascii.data() + ascii.size())
        return std::nullopt;
    if (!(value > 0) || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// 1, 2 or 5 times a power of ten, as its decimal reads, or infinity.
bool isStep(double v) {
    if (std::isinf(v) && v > 0)
        return true;
    if (!(v > 0))
        return false;
    char text[40];
    std::snprintf(text, sizeof text, "%.14e", v);
    if (text[0] != '1' && text[0] != '2' && text[0] != '5')
        return false;
    for (int i = 2; i < 16; ++i) {
        if (text[i] != '0')
            return false;
    }
    return true;
}

void checkSteps(double width) {
    const double nearest = nearestStep125(width);
    const double next = nextStep125(width);
    FUZZ_CHECK(isStep(nearest));
    FUZZ_CHECK(isStep(next));
    if (width >= kLeastBinWidth && width < 1e308) {
        FUZZ_CHECK(next > width);
        // The borders lie at sqrt(2), sqrt(10) and sqrt(50) times a power of ten.
        FUZZ_CHECK(nearest / width <= 1.5812 && width / nearest <= 1.5812);
    }
}

void checkHistogram(const std::vector<std::span<const double>>& groups, double width, int most,
                    bool finiteValues) {
    const Histogram h = makeHistogram(groups, width, most);
    FUZZ_CHECK(h.counts.size() == groups.size());
    const std::size_t n = valueCount(groups);
    if (n == 0) {
        FUZZ_CHECK(h.drawable && h.bins == 0);
        return;
    }
    if (!h.drawable) {
        FUZZ_CHECK(h.bins == 0);
        return;
    }
    FUZZ_CHECK(finiteValues && width >= kLeastBinWidth && std::isfinite(width));
    FUZZ_CHECK(h.bins >= 1 && h.bins <= most);
    FUZZ_CHECK(std::isfinite(h.width) && h.width > 0);
    FUZZ_CHECK(h.widened ? h.width > width && isStep(h.width) : h.width == width);
    FUZZ_CHECK(std::isfinite(h.edge(0)) && std::isfinite(h.edge(h.bins)));
    // Every value in its bin, the first and the last bin not empty.
    std::vector<int> total(static_cast<std::size_t>(h.bins), 0);
    for (std::size_t g = 0; g < groups.size(); ++g) {
        FUZZ_CHECK(h.counts[g].size() == static_cast<std::size_t>(h.bins));
        std::vector<int> counted(static_cast<std::size_t>(h.bins), 0);
        for (double v : groups[g]) {
            const std::int64_t b = binIndex(v, h.width) - h.first;
            FUZZ_CHECK(b >= 0 && b < h.bins);
            ++counted[static_cast<std::size_t>(b)];
        }
        FUZZ_CHECK(counted == h.counts[g]);
        for (int b = 0; b < h.bins; ++b)
            total[static_cast<std::size_t>(b)] += counted[static_cast<std::size_t>(b)];
    }
    FUZZ_CHECK(total.front() > 0 && total.back() > 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in{data, size};
    const std::uint8_t* head = nullptr;
    if (!in.take(2, head))
        return 0;
    const QString separator = separatorOf(head[0]);
    const int most = 1 + head[1] % 100;
    const QString text = textOf(in, (head[0] & 1) != 0);

    std::array<std::vector<double>, kGroups> values;
    bool finiteValues = true;
    const std::uint8_t* tag = nullptr;
    while (in.take(1, tag)) {
        const int kind = tag[0] >> 4;
        const std::uint8_t* bytes = nullptr;
        if (!in.take(kind >= 14 ? 8 : 4, bytes))
            break;
        double v = 0;
        if (kind >= 14) {
            std::uint64_t bits = 0;
            std::memcpy(&bits, bytes, 8);
            v = std::bit_cast<double>(bits);
        } else {
            std::int32_t whole = 0;
            std::memcpy(&whole, bytes, 4);
            v = kind < 8 ? whole : whole / 100.0;
        }
        finiteValues = finiteValues && std::isfinite(v);
        values[(tag[0] & 0x0f) % kGroups].push_back(v);
    }
    std::vector<std::span<const double>> groups;
    std::vector<double> all;
    for (std::vector<double>& g : values) {
        std::sort(g.begin(), g.end(), orderedBefore);
        groups.emplace_back(g);
        all.insert(all.end(), g.begin(), g.end());
    }
    std::sort(all.begin(), all.end(), orderedBefore);

    const std::optional<double> typed = parseBinWidth(text, separator);
    const std::optional<double> plain = plainReading(text, separator);
    FUZZ_CHECK(typed.has_value() == plain.has_value());
    if (typed) {
        FUZZ_CHECK(sameValue(*typed, *plain));
        checkSteps(*typed);
        checkHistogram(groups, *typed, most, finiteValues);
    }

    // The groups read as one sequence, against the values merged.
    if (!all.empty()) {
        for (std::size_t k : {std::size_t(0), all.size() / 4, all.size() / 2, all.size() - 1})
            FUZZ_CHECK(sameValue(nthValue(groups, k), all[k]));
    }
    const std::optional<double> automatic = automaticBinWidth(SortedGroups(groups));
    FUZZ_CHECK(automatic.has_value() == !all.empty());
    if (automatic && finiteValues) {
        checkSteps(*automatic);
        FUZZ_CHECK(isStep(*automatic));
        checkHistogram(groups, *automatic, most, finiteValues);
    }
    return 0;
}
