// The statistics of a measurement as its records change: a run of clicks, undos, new
// measurements, calibrations put in force and switched off, records changed and many records at
// once, handed to the table model after each step as the program hands them over. After each
// step the model, which follows the records change by change, must hold what a sample made
// afresh of the same records holds, and the text Copy Statistics puts on the clipboard must be
// the header and one line of seven fields per row, its numbers those of the rows rounded to
// hundredths.
//
// Input: a run of steps, each an operation byte and its arguments. A record takes four bytes: its
// label (one of sixteen, among them labels with a tab and a line feed), its length (two bytes,
// signed) and how its size comes about (its length at that many pixels per millimetre, rounded
// to hundredths; from 250 on the next eight bytes are any double).

#include <QString>
#include <QStringList>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "platform/convert.h"
#include "statistics/size_sample.h"
#include "statistics/statistics_model.h"
#include "statistics/statistics_text.h"
#include "statistics/value_order.h"

namespace {

// Some hundred records: far more than a step changes, few enough that a sample made afresh
// after every step keeps the target fast.
constexpr std::size_t kMostRecords = 400;
constexpr int kMostSteps = 64;

const char* const kLabels[] = {"R1", "R2",  "R3", "R4",  "R5",   "R6",   "R7", "R8",
                               "R9", "R13", "X7", "All", "a\tb", "c\nd", "",   "R10"};

bool takeRecord(FuzzInput& in, tanimal& r) {
    const std::uint8_t* b = nullptr;
    if (!in.take(4, b))
        return false;
    r = tanimal{};
    r.number = 1;
    r.rep = QString::fromUtf8(kLabels[b[0] % 16]);
    r.length = static_cast<std::int16_t>(b[1] | b[2] << 8);
    if (b[3] < 250) {
        r.size = std::round(r.length * 100.0 / (b[3] + 1)) / 100;
    } else {
        const std::uint8_t* raw = nullptr;
        if (!in.take(8, raw))
            return false;
        std::uint64_t bits = 0;
        std::memcpy(&bits, raw, 8);
        r.size = std::bit_cast<double>(bits);
    }
    return true;
}

bool sameNumber(double a, double b) {
    return sameValue(a, b);
}

bool sameSummary(const Summary& a, const Summary& b) {
    return a.replicate == b.replicate && a.n == b.n && sameNumber(a.mean, b.mean) &&
           a.sd.has_value() == b.sd.has_value() && (!a.sd || sameNumber(*a.sd, *b.sd)) &&
           sameNumber(a.median, b.median) && sameNumber(a.min, b.min) && sameNumber(a.max, b.max);
}

// A number field of the text read back: the statistic rounded to hundredths, to the 15 digits the
// general format writes.
void checkNumberField(const QString& field, double value, const QString& separator) {
    const double rounded = roundToHundredths(value);
    if (std::isfinite(value))
        FUZZ_CHECK(sameNumber(roundToHundredths(rounded), rounded));
    FUZZ_CHECK(field == formatGeneral(rounded, separator));
    if (!std::isfinite(rounded))
        return;
    QString ascii = field;
    if (separator != u".")
        ascii.replace(separator, QStringLiteral("."));
    // Read back in extended precision: 15 digits of a value next to the largest double may stand
    // for a number beyond it.
    const std::string text = ascii.toStdString();
    char* end = nullptr;
    const long double back = std::strtold(text.c_str(), &end);
    FUZZ_CHECK(end == text.c_str() + text.size() && std::isfinite(back));
    FUZZ_CHECK(std::fabs(back - rounded) <= 1e-14L * std::fabs(static_cast<long double>(rounded)));
}

void checkText(const std::vector<Summary>& rows, const QString& separator) {
    const QString text = statisticsText(rows, separator);
    FUZZ_CHECK(text.endsWith(u'\n'));
    const QStringList lines = text.split(u'\n');
    FUZZ_CHECK(lines.size() == static_cast<qsizetype>(rows.size()) + 2 && lines.back().isEmpty());
    FUZZ_CHECK(lines[0] == QStringLiteral("Replicate\tn\tMean\tSD\tMedian\tMin\tMax"));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const Summary& row = rows[r];
        const QStringList fields = lines[static_cast<qsizetype>(r) + 1].split(u'\t');
        FUZZ_CHECK(fields.size() == 7);
        QString label = row.replicate;
        label.replace(u'\t', u' ').replace(u'\n', u' ').replace(u'\r', u' ');
        FUZZ_CHECK(fields[0] == label);
        FUZZ_CHECK(fields[1] == QString::number(row.n));
        checkNumberField(fields[2], row.mean, separator);
        if (row.sd)
            checkNumberField(fields[3], *row.sd, separator);
        else
            FUZZ_CHECK(fields[3].isEmpty() && row.n == 1);
        checkNumberField(fields[4], row.median, separator);
        checkNumberField(fields[5], row.min, separator);
        checkNumberField(fields[6], row.max, separator);
    }
}

// The model against a sample made afresh of the same records; with `shown`, also the table's
// texts and the copied text (costlier, so not after every step).
void checkModel(const StatisticsModel& model, const std::vector<tanimal>& records, int count,
                bool calibrated, bool shown) {
    SizeSample fresh;
    fresh.setRecords(records, count, calibrated);
    const SizeSample& followed = model.sample();
    FUZZ_CHECK(followed.size() == fresh.size());
    FUZZ_CHECK(followed.calibrated() == calibrated);
    FUZZ_CHECK(followed.labels() == fresh.labels());
    const auto a = followed.groups();
    const auto b = fresh.groups();
    FUZZ_CHECK(a.size() == b.size());
    for (std::size_t g = 0; g < a.size(); ++g) {
        FUZZ_CHECK(a[g].size() == b[g].size());
        for (std::size_t i = 0; i < a[g].size(); ++i)
            FUZZ_CHECK(sameNumber(a[g][i], b[g][i]));
    }
    const std::vector<Summary> expected = fresh.summaries();
    const std::vector<Summary>& rows = model.summaries();
    FUZZ_CHECK(rows.size() == expected.size());
    for (std::size_t r = 0; r < rows.size(); ++r)
        FUZZ_CHECK(sameSummary(rows[r], expected[r]));
    if (!rows.empty())
        FUZZ_CHECK(rows.back().n == static_cast<int>(fresh.size()));
    if (!shown)
        return;
    // The table shows the rows' fields.
    FUZZ_CHECK(model.rowCount() == static_cast<int>(rows.size()));
    for (int r = 0; r < model.rowCount(); ++r) {
        const QStringList fields =
            statisticsFields(rows[static_cast<std::size_t>(r)], model.decimalSeparator());
        for (int c = 0; c < model.columnCount(); ++c)
            FUZZ_CHECK(model.index(r, c).data().toString() == fields[c]);
    }
    checkText(rows, model.decimalSeparator());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in{data, size};
    StatisticsModel model;
    std::vector<tanimal> records;
    int count = 0;
    bool calibrated = false;
    const std::uint8_t* op = nullptr;
    for (int step = 0; step < kMostSteps && in.take(1, op); ++step) {
        tanimal r;
        switch (op[0] % 8) {
            case 0:  // a record completed
                if (!takeRecord(in, r) || records.size() >= kMostRecords)
                    break;
                records.resize(static_cast<std::size_t>(count));
                records.push_back(r);
                count = static_cast<int>(records.size());
                break;
            case 1:  // undo: the last record taken back, the list kept
                count = std::max(count - 1, 0);
                break;
            case 2:  // redo, or a count beyond the records
                count = std::min(count + 1 + op[0] / 64, static_cast<int>(records.size()) + 2);
                break;
            case 3:  // a new measurement: no records, the old ones kept in the list
                count = 0;
                break;
            case 4:
                calibrated = !calibrated;
                break;
            case 5:  // a record changed in place
                if (!records.empty() && takeRecord(in, r))
                    records[op[0] % records.size()] = r;
                break;
            case 6: {  // many records at once
                const std::uint8_t* b = nullptr;
                if (!in.take(2, b) || records.size() >= kMostRecords)
                    break;
                for (int i = 0; i < 33 + b[0]; ++i) {
                    tanimal m;
                    m.number = 1;
                    m.rep = QString::fromUtf8(kLabels[(b[1] + i * 7) % 16]);
                    m.length = 1 + (i * (b[1] | 1) * 37) % 5000;
                    m.size = std::round(m.length * 100.0 / (b[1] % 30 + 1)) / 100;
                    records.push_back(m);
                }
                count = static_cast<int>(records.size());
                break;
            }
            default:
                model.setDecimalSeparator(op[0] & 0x40 ? QStringLiteral(",") : QStringLiteral("."));
                break;
        }
        model.setRecords(records, count, calibrated);
        checkModel(model, records, count, calibrated, step % 8 == 7);
    }
    checkModel(model, records, count, calibrated, true);
    return 0;
}
