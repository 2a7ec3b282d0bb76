#pragma once
// The sizes of the current measurement's records, kept sorted per replicate label, so that the
// statistics and the histogram follow a click without sorting everything again. A click, an undo
// or a redo changes the records from some record on (mostly the last one); the sample takes the
// records it is given, finds the first that differs from what it holds, and takes out and puts in
// only those from there on. Many changes at once are cheaper sorted afresh, and are.
//
// Each group keeps, beside its values in order, every value's other reading (the size in
// millimetres beside the length in pixels, or the other way round). A calibration put in force or
// switched off changes every value but, as sizes are the lengths scaled by one factor and rounded,
// not their order: the other readings are then already in order (equal values aside, which are
// put in order among themselves) and simply take the values' place, with no sort. Only readings
// that do not follow the values (sizes from another calibration, an Auto Length size measured on
// the full-size picture beside its length on the reduced one) make a group sort again.

#include <QHash>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "measurement/tanimal.h"
#include "statistics/summary.h"
#include "statistics/value_order.h"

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
    // Every value, ascending: the groups merged, made when asked for (the statistics read the
    // groups as one sequence without it).
    std::span<const double> all() const;

    // One row per label in the order of first appearance, then allLabel() over every record; no
    // rows for no records.
    std::vector<Summary> summaries() const;

    // How the last setRecords went: records taken out and put in one by one, or every value taken
    // anew (many records at once, a calibration), and whether values had to be sorted for it.
    struct LastChange {
        std::size_t removed = 0;
        std::size_t inserted = 0;
        bool rebuilt = false;
        bool sorted = false;
    };
    const LastChange& lastChange() const { return lastChange_; }

private:
    // What the sample holds of a record: both readings and its group.
    struct Entry {
        double length;
        double size;
        int group;
    };
    struct Group {
        QString label;
        std::size_t first = 0;       // index of its first record, while it has any
        std::vector<double> values;  // ascending
        std::vector<double> others;  // each value's other reading, in the values' order
        mutable bool summaryValid = false;
        mutable Summary summary;
    };
    // More changes than this are sorted afresh: each one moves up to the whole sorted group.
    static constexpr std::size_t kMostOneByOne = 32;

    double valueOf(const Entry& e) const { return calibrated_ ? e.size : e.length; }
    double otherOf(const Entry& e) const { return calibrated_ ? e.length : e.size; }
    bool holds(std::size_t index, const tanimal& record) const;
    int groupOf(const QString& label);
    // groupOf through shortIds_ for a label of up to three UTF-16 units (R1 to R13, X7: the
    // labels of nearly every record), found by its units alone without hashing the string.
    int groupOfShort(const QString& label);
    void changed(Group& g);
    void remove(std::size_t index);
    void insert(std::size_t index, const tanimal& record);
    void rebuild(const std::vector<tanimal>& records, std::size_t count);
    // The other readings take the values' place; whether a group had to be sorted for it.
    bool switchReadings();
    // The groups with values, in the order of their first record.
    std::vector<const Group*> ordered() const;

    bool calibrated_ = false;
    std::vector<Entry> entries_;  // one per record of the sample
    std::vector<Group> groups_;   // by id; a group without values stays, for its id
    QHash<QString, int> ids_;
    // Open addressing by the label's units and length; 0 marks a free slot.
    std::vector<std::pair<std::uint64_t, int>> shortIds_;
    std::size_t shortIdCount_ = 0;
    LastChange lastChange_;
    // Working space of rebuild(), kept for its memory.
    std::vector<std::vector<ValuePair>> staged_;
    std::vector<ValuePair> scratch_;
    mutable bool allValid_ = false;
    mutable std::vector<double> all_;
    mutable bool allSummaryValid_ = false;
    mutable Summary allSummary_;
};
