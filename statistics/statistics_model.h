#pragma once
// The statistics of the current measurement as a table model: one row per replicate in the order
// of its first record, then "All" over every record; the columns Replicate, n, Mean, SD, Median,
// Min and Max, numbers rounded to two decimals with the decimal separator it is given. Behind it
// the SizeSample, which the histogram is drawn from.
//
// It knows no measurement: whoever holds the records hands them over (setRecords). A change of the
// records is announced first (recordsChanged) and the records are asked for only when the
// statistics are next read (refresh, recordsWanted), so that a command that announces its change
// before it is done is seen whole, and many changes in a row are taken once.

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <vector>

#include "measurement/tanimal.h"
#include "statistics/size_sample.h"
#include "statistics/summary.h"

class StatisticsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit StatisticsModel(QObject* parent = nullptr);

    // records[0, count) become the statistics: sizes in millimetres when `calibrated`, else
    // lengths in pixels. The rows follow, and sampleChanged() when anything changed.
    void setRecords(const std::vector<tanimal>& records, int count, bool calibrated);
    // The records changed: recordsOutdated() now, recordsWanted() at the next refresh().
    void recordsChanged();
    // If the records changed since they were last handed over: recordsWanted(), once.
    void refresh();

    // The separator the numbers of the rows are written with; every row is written again when it
    // changes.
    void setDecimalSeparator(const QString& separator);
    const QString& decimalSeparator() const { return separator_; }

    const SizeSample& sample() const { return sample_; }
    const std::vector<Summary>& summaries() const { return rows_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    // The records changed and are not taken yet: a view schedules its update.
    void recordsOutdated();
    // Hand the records over now, through setRecords.
    void recordsWanted();
    // The sample changed: the histogram is to be drawn again.
    void sampleChanged();

private:
    void setRows(std::vector<Summary> rows);

    SizeSample sample_;
    bool outdated_ = false;
    QString separator_ = QStringLiteral(".");
    std::vector<Summary> rows_;
    std::vector<QStringList> texts_;  // each row's fields as shown
};
