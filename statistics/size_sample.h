#pragma once
// The sizes of the current measurement's records, kept sorted per replicate label and in all, so
// that the statistics and the histogram follow a click without sorting everything again. A click,
// an undo or a redo changes the records from some record on (mostly the last one); the sample
// takes the records it is given, finds the first that differs from what it holds, and takes out
// and puts in only those from there on. Many changes at once (a calibration put in force, which
// turns every value from pixels to millimetres) are cheaper sorted afresh, and are.

#include <QHash>
#include <QString>
#include <cstddef>
#include <span>
#include <vector>

#include "measurement/tanimal.h"
#include "statistics/summary.h"

class SizeSample {
public:
    // The label of the row over all records.
    static QString allLabel() { return QStringLiteral("All"); }

    // records[0, count) become the sample: their sizes in millimetres when `calibrated`, else their
    // lengths in pixels, grouped by replicate label. count is clamped to the records there are.
    // Whether anything changed.
    bool setRecords(const std::vector<tanimal>& records, int count, bool calibrated);

    bool calibrated() const { return calibrated_; }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    // The labels present, in the order of their first record.
    std::vector<QString> labels() const;
    // The values of the group of each label of labels(), ascending, in the same order.
    std::vector<std::span<const double>> groups() const;
    // Every value, ascending.
    std::span<const double> all() const { return all_; }

    // One row per label in the order of first appearance, then allLabel() over every record; no
    // rows for no records.
    std::vector<Summary> summaries() const;

    // How the last setRecords went: records taken out and put in one by one, or sorted afresh.
    struct LastChange {
        std::size_t removed = 0;
        std::size_t inserted = 0;
        bool rebuilt = false;
    };
    const LastChange& lastChange() const { return lastChange_; }

private:
    struct Entry {
        double value;
        int group;
    };
    struct Group {
        QString label;
        std::size_t first = 0;       // index of its first record, while it has any
        std::vector<double> sorted;  // ascending
        mutable bool summaryValid = false;
        mutable Summary summary;
    };
    // More changes than this are sorted afresh: each one moves up to the whole sorted array.
    static constexpr std::size_t kMostOneByOne = 32;

    int groupOf(const QString& label);
    void remove(std::size_t index);
    void insert(std::size_t index, double value, const QString& label);
    void rebuild(const std::vector<tanimal>& records, std::size_t count);
    // The groups with values, in the order of their first record.
    std::vector<const Group*> ordered() const;

    bool calibrated_ = false;
    std::vector<Entry> entries_;  // one per record of the sample
    std::vector<Group> groups_;   // by id; a group without values stays, for its id
    QHash<QString, int> ids_;
    std::vector<double> all_;
    LastChange lastChange_;
};
