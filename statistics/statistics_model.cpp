/*
 * Shows the sample's summaries as a read-only Qt table. setRecords hands records to the sample
 * and, if that reports a change, passes the new summaries to setRows, which signals only the
 * differences to the views. recordsChanged merely marks the table outdated; refresh then asks for
 * the records by a signal, and setRecords clears the mark. rows_ and texts_ run in parallel and
 * must change together.
 */
#include "statistics/statistics_model.h"

#include <algorithm>
#include <utility>

#include "statistics/statistics_text.h"

StatisticsModel::StatisticsModel(QObject* parent) : QAbstractTableModel(parent) {}

void StatisticsModel::setRecords(const std::vector<tanimal>& records, int count, bool calibrated) {
    // Cleared ahead of the early return: records that bring no change still make the table
    // current.
    outdated_ = false;
    if (!sample_.setRecords(records, count, calibrated))
        return;
    setRows(sample_.summaries());
    Q_EMIT sampleChanged();
}

void StatisticsModel::recordsChanged() {
    outdated_ = true;
    Q_EMIT recordsOutdated();
}

void StatisticsModel::refresh() {
    if (!outdated_)
        return;
    // Cleared before the signal, so that a receiver calling refresh again does not set off a
    // second request.
    outdated_ = false;
    Q_EMIT recordsWanted();
}

void StatisticsModel::setDecimalSeparator(const QString& separator) {
    if (separator == separator_)
        return;
    separator_ = separator;
    for (std::size_t r = 0; r < rows_.size(); ++r)
        texts_[r] = statisticsFields(rows_[r], separator_);
    // Without rows there is no valid index to name as a corner.
    if (!rows_.empty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// From R1, R2, All to R1, R2, R3, All, keep is 2: the old All row is removed, then R3 and All are
// inserted.
void StatisticsModel::setRows(std::vector<Summary> rows) {
    // A replicate comes or goes at the end of the replicates; the rows before it that stay keep
    // their place, and a view its selection in them.
    std::size_t keep = 0;
    while (keep < std::min(rows.size(), rows_.size()) &&
           rows[keep].replicate == rows_[keep].replicate)
        ++keep;
    if (keep < rows_.size()) {
        beginRemoveRows({}, static_cast<int>(keep), static_cast<int>(rows_.size()) - 1);
        rows_.resize(keep);
        texts_.resize(keep);
        endRemoveRows();
    }
    // Mostly one replicate and All change: each run of changed rows is told apart, so that a
    // view repaints those rows only.
    std::vector<int> changed;
    for (std::size_t r = 0; r < keep; ++r) {
        if (sameFigures(rows[r], rows_[r]))
            continue;
        rows_[r] = rows[r];
        texts_[r] = statisticsFields(rows_[r], separator_);
        changed.push_back(static_cast<int>(r));
    }
    if (keep < rows.size()) {
        beginInsertRows({}, static_cast<int>(keep), static_cast<int>(rows.size()) - 1);
        for (std::size_t r = keep; r < rows.size(); ++r) {
            // The texts are made before the row is moved from.
            texts_.push_back(statisticsFields(rows[r], separator_));
            rows_.push_back(std::move(rows[r]));
        }
        endInsertRows();
    }
    // Signalled after the insertion, when rows and texts are complete; the changed rows lie before
    // it, so their numbers still hold. Changed rows 0, 1, 3 give the ranges 0 to 1 and 3 to 3.
    for (std::size_t i = 0; i < changed.size();) {
        std::size_t j = i + 1;
        while (j < changed.size() && changed[j] == changed[j - 1] + 1)
            ++j;
        Q_EMIT dataChanged(index(changed[i], 0), index(changed[j - 1], columnCount() - 1));
        i = j;
    }
}

// A table's cells have no children, so a valid parent has no rows.
int StatisticsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int StatisticsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(statisticsHeader().size());
}

QVariant StatisticsModel::data(const QModelIndex& index, int role) const {
    // Guards the unchecked indexing of texts_ below.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role == Qt::DisplayRole)
        return texts_[static_cast<std::size_t>(index.row())][index.column()];
    if (role == Qt::TextAlignmentRole && index.column() > 0)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    return {};
}

QVariant StatisticsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= columnCount())
        return {};
    return statisticsHeader()[section];
}
