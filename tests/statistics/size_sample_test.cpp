// The sample of a measurement's records: which records and values it takes, its groups in the
// order of first appearance, and that following the records change by change gives what a fresh
// sample of the same records gives, without sorting afresh.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "statistics/size_sample.h"
#include "tests/support/printers.h"

namespace {

tanimal record(int length, double size, const char* rep) {
    tanimal r;
    r.number = 1;
    r.length = length;
    r.size = size;
    r.rep = QString::fromUtf8(rep);
    return r;
}

std::vector<double> values(std::span<const double> s) {
    return {s.begin(), s.end()};
}

// The rows worked out the plain way: values grouped by label in the order of first appearance,
// each group sorted on its own.
std::vector<Summary> plainSummaries(const std::vector<tanimal>& records, int count,
                                    bool calibrated) {
    std::vector<QString> labels;
    std::vector<std::vector<double>> groups;
    std::vector<double> all;
    for (int i = 0; i < count; ++i) {
        const tanimal& r = records[static_cast<std::size_t>(i)];
        const double v = calibrated ? r.size : r.length;
        const auto at = std::find(labels.begin(), labels.end(), r.rep);
        if (at == labels.end()) {
            labels.push_back(r.rep);
            groups.push_back({v});
        } else {
            groups[static_cast<std::size_t>(at - labels.begin())].push_back(v);
        }
        all.push_back(v);
    }
    std::vector<Summary> rows;
    if (all.empty())
        return rows;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        std::sort(groups[g].begin(), groups[g].end());
        rows.push_back(summarize(labels[g], groups[g]));
    }
    std::sort(all.begin(), all.end());
    rows.push_back(summarize(QStringLiteral("All"), all));
    return rows;
}

TEST(SizeSample, GroupsInTheOrderOfFirstAppearanceThenAll) {
    // R2 comes first; R1 has one record.
    const std::vector<tanimal> records{record(30, 0, "R2"), record(10, 0, "R2"), record(7, 0, "R1"),
                                       record(20, 0, "R2"), record(40, 0, "R2")};
    SizeSample sample;
    sample.setRecords(records, 5, false);
    EXPECT_EQ(sample.labels(), (std::vector<QString>{"R2", "R1"}));
    ASSERT_EQ(sample.groups().size(), 2u);
    EXPECT_EQ(values(sample.groups()[0]), (std::vector<double>{10, 20, 30, 40}));
    EXPECT_EQ(values(sample.groups()[1]), (std::vector<double>{7}));
    EXPECT_EQ(values(sample.all()), (std::vector<double>{7, 10, 20, 30, 40}));
    const std::vector<Summary> rows = sample.summaries();
    ASSERT_EQ(rows.size(), 3u);
    // R2: 10, 20, 30, 40 (worked out in summary_test); R1: one record; All over five.
    EXPECT_EQ(rows[0].replicate, "R2");
    EXPECT_EQ(rows[0].n, 4);
    EXPECT_DOUBLE_EQ(rows[0].mean, 25);
    EXPECT_DOUBLE_EQ(rows[0].median, 25);
    EXPECT_EQ(rows[1].replicate, "R1");
    EXPECT_EQ(rows[1].n, 1);
    EXPECT_EQ(rows[1].sd, std::nullopt);
    EXPECT_EQ(rows[1].min, 7);
    EXPECT_EQ(rows[2].replicate, "All");
    EXPECT_EQ(rows[2].n, 5);
    EXPECT_DOUBLE_EQ(rows[2].mean, 21.4);
    EXPECT_DOUBLE_EQ(rows[2].median, 20);
    EXPECT_EQ(rows[2].min, 7);
    EXPECT_EQ(rows[2].max, 40);
}

TEST(SizeSample, PixelsWithoutACalibrationMillimetresWithOne) {
    const std::vector<tanimal> records{record(50, 4.17, "R1"), record(24, 2, "R1")};
    SizeSample sample;
    sample.setRecords(records, 2, false);
    EXPECT_EQ(values(sample.all()), (std::vector<double>{24, 50}));
    sample.setRecords(records, 2, true);
    EXPECT_TRUE(sample.calibrated());
    EXPECT_EQ(values(sample.all()), (std::vector<double>{2, 4.17}));
}

TEST(SizeSample, OnlyTheRecordsOfTheCurrentMeasurement) {
    // After a new measurement one stale record stays in the list, but none is completed.
    const std::vector<tanimal> records{record(99, 0, "R1")};
    SizeSample sample;
    sample.setRecords(records, 0, false);
    EXPECT_TRUE(sample.empty());
    EXPECT_TRUE(sample.summaries().empty());
    EXPECT_TRUE(sample.labels().empty());
    // A count beyond the list takes what there is.
    sample.setRecords(records, 3, false);
    EXPECT_EQ(sample.size(), 1u);
}

// The records as they change under clicks, undo, redo and typed labels: each step's sample must
// give the rows of the same records worked out plainly, and have got there by taking out and
// putting in only the records from the first change on.
TEST(SizeSample, FollowingChangesEqualsAFreshSample) {
    struct Step {
        const char* what;
        std::vector<tanimal> records;
        int count;
        std::size_t removed, inserted;
    };
    const tanimal a = record(10, 0, "R1"), b = record(20, 0, "R1"), c = record(15, 0, "R2"),
                  c2 = record(16, 0, "R2"), d = record(20, 0, "R3");
    const std::vector<Step> steps{
        {"first record", {a}, 1, 0, 1},
        {"appended", {a, b}, 2, 0, 1},
        {"another replicate", {a, b, c}, 3, 0, 1},
        {"undone", {a, b}, 2, 1, 0},
        {"redone", {a, b, c}, 3, 0, 1},
        {"last record grows (single measurement)", {a, b, c2}, 3, 1, 1},
        {"equal value, other label", {a, d, c2}, 3, 2, 2},
        {"new measurement keeps one stale record", {a}, 0, 3, 0},
        {"its first record overwrites it", {c}, 1, 0, 1},
    };
    SizeSample followed;
    for (const Step& step : steps) {
        EXPECT_TRUE(followed.setRecords(step.records, step.count, false)) << step.what;
        EXPECT_EQ(followed.summaries(), plainSummaries(step.records, step.count, false))
            << step.what;
        EXPECT_FALSE(followed.lastChange().rebuilt) << step.what;
        EXPECT_EQ(followed.lastChange().removed, step.removed) << step.what;
        EXPECT_EQ(followed.lastChange().inserted, step.inserted) << step.what;
        // The same records again: nothing to do.
        EXPECT_FALSE(followed.setRecords(step.records, step.count, false)) << step.what;
    }
}

TEST(SizeSample, AReplicateWhoseRecordsAreTakenBackLeavesTheOrder) {
    const std::vector<tanimal> two{record(10, 0, "R1"), record(12, 0, "R2")};
    const std::vector<tanimal> back{record(10, 0, "R1"), record(12, 0, "R3"), record(13, 0, "R2")};
    SizeSample sample;
    sample.setRecords(two, 2, false);
    sample.setRecords(two, 1, false);
    EXPECT_EQ(sample.labels(), (std::vector<QString>{"R1"}));
    // R2 comes back after R3 now, as its first record does.
    sample.setRecords(back, 3, false);
    EXPECT_EQ(sample.labels(), (std::vector<QString>{"R1", "R3", "R2"}));
}

TEST(SizeSample, ManyRecordsAtOnceAreSortedAfresh) {
    std::vector<tanimal> records;
    for (int i = 0; i < 1000; ++i)
        records.push_back(record(1000 - i, (1000 - i) / 10.0, i % 2 ? "R1" : "R2"));
    SizeSample sample;
    sample.setRecords(records, 1000, false);
    EXPECT_TRUE(sample.lastChange().rebuilt);
    EXPECT_EQ(sample.all().front(), 1);
    EXPECT_EQ(sample.all().back(), 1000);
    EXPECT_TRUE(std::is_sorted(sample.all().begin(), sample.all().end()));
    EXPECT_EQ(sample.summaries(), plainSummaries(records, 1000, false));
    // One more record: one put in, none sorted.
    records.push_back(record(500, 50, "R1"));
    sample.setRecords(records, 1001, false);
    EXPECT_FALSE(sample.lastChange().rebuilt);
    EXPECT_EQ(sample.lastChange().inserted, 1u);
    EXPECT_EQ(sample.summaries(), plainSummaries(records, 1001, false));
    // A calibration turns every value into millimetres.
    sample.setRecords(records, 1001, true);
    EXPECT_TRUE(sample.lastChange().rebuilt);
    EXPECT_EQ(sample.all().back(), 100);
    EXPECT_TRUE(std::is_sorted(sample.all().begin(), sample.all().end()));
    EXPECT_EQ(sample.summaries(), plainSummaries(records, 1001, true));
}

// Each group's values in the sample, ascending, beside the same groups of a sample made afresh.
void expectSortedAsAFreshSample(const SizeSample& sample, const std::vector<tanimal>& records,
                                int count, bool calibrated, const char* what) {
    SizeSample fresh;
    fresh.setRecords(records, count, calibrated);
    ASSERT_EQ(sample.labels(), fresh.labels()) << what;
    for (std::size_t g = 0; g < sample.groups().size(); ++g) {
        EXPECT_TRUE(std::is_sorted(sample.groups()[g].begin(), sample.groups()[g].end())) << what;
        EXPECT_EQ(values(sample.groups()[g]), values(fresh.groups()[g])) << what;
    }
    EXPECT_EQ(sample.summaries(), plainSummaries(records, count, calibrated)) << what;
}

// A size as a calibration of `pixelsPerMm` gives it: the length scaled, rounded to hundredths.
tanimal scaled(int length, int pixelsPerMm, const char* rep) {
    return record(length, std::round(length * 100.0 / pixelsPerMm) / 100, rep);
}

TEST(SizeSample, ACalibrationTakesTheOtherReadingsWithoutASort) {
    // 2000 lengths in no order at 250 px/mm: some 2.5 lengths share each size.
    std::vector<tanimal> records;
    const char* labels[] = {"R1", "R2", "R3"};
    for (int i = 0; i < 2000; ++i)
        records.push_back(scaled(1 + (i * 7919) % 1500, 250, labels[i % 3]));
    SizeSample sample;
    sample.setRecords(records, 2000, false);

    sample.setRecords(records, 2000, true);
    EXPECT_TRUE(sample.lastChange().rebuilt);
    EXPECT_FALSE(sample.lastChange().sorted);
    expectSortedAsAFreshSample(sample, records, 2000, true, "put in force");

    // In millimetres, two records of one size (4 mm) come with their lengths the wrong way
    // round: switched back, they have to be put in order among themselves, and only they.
    records.push_back(scaled(1001, 250, "R2"));
    records.push_back(scaled(999, 250, "R2"));
    ASSERT_EQ(records[2000].size, records[2001].size);
    sample.setRecords(records, 2002, true);
    EXPECT_FALSE(sample.lastChange().rebuilt);
    sample.setRecords(records, 2002, false);
    EXPECT_TRUE(sample.lastChange().rebuilt);
    EXPECT_FALSE(sample.lastChange().sorted);
    expectSortedAsAFreshSample(sample, records, 2002, false, "switched off");
}

TEST(SizeSample, ReadingsThatDoNotFollowTheValuesAreSortedAgain) {
    // Auto Length on the reduced view: lengths of a few pixels there, sizes from the full-size
    // picture, which do not follow them.
    const std::vector<tanimal> records{record(4, 4.17, "R1"), record(4, 3.9, "R1"),
                                       record(5, 4.02, "R1"), record(3, 4.5, "R2"),
                                       record(5, 3.2, "R2")};
    SizeSample sample;
    sample.setRecords(records, 5, false);
    sample.setRecords(records, 5, true);
    EXPECT_TRUE(sample.lastChange().rebuilt);
    EXPECT_TRUE(sample.lastChange().sorted);
    expectSortedAsAFreshSample(sample, records, 5, true, "put in force");
    sample.setRecords(records, 5, false);
    EXPECT_TRUE(sample.lastChange().sorted);
    expectSortedAsAFreshSample(sample, records, 5, false, "switched off");
}

TEST(SizeSample, ACalibrationAndAChangedRecordAtOnceAreSortedAfresh) {
    std::vector<tanimal> records;
    for (int i = 0; i < 50; ++i)
        records.push_back(scaled(100 + i, 24, "R1"));
    SizeSample sample;
    sample.setRecords(records, 50, false);
    records[10] = scaled(500, 24, "R4");
    sample.setRecords(records, 50, true);
    EXPECT_TRUE(sample.lastChange().rebuilt);
    EXPECT_TRUE(sample.lastChange().sorted);
    expectSortedAsAFreshSample(sample, records, 50, true, "changed and put in force");
}

}  // namespace
