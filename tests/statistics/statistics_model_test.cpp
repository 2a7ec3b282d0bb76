// The statistics as a table model: its rows and texts, what it tells its views when the records
// change, and how it asks for the records.

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QObject>
#include <cmath>
#include <string>
#include <vector>

#include "statistics/statistics_model.h"
#include "tests/support/printers.h"
#include "tests/support/records.h"

namespace {

// Every signal a view of the model would act on, in the order they came.
struct Signals {
    std::vector<std::string> seen;

    explicit Signals(StatisticsModel& model) {
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, &model,
                         [this](const QModelIndex&, int first, int last) {
                             seen.push_back("inserted " + range(first, last));
                         });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &model,
                         [this](const QModelIndex&, int first, int last) {
                             seen.push_back("removed " + range(first, last));
                         });
        QObject::connect(&model, &QAbstractItemModel::dataChanged, &model,
                         [this](const QModelIndex& from, const QModelIndex& to) {
                             seen.push_back("changed " + range(from.row(), to.row()) + " columns " +
                                            range(from.column(), to.column()));
                         });
        QObject::connect(&model, &QAbstractItemModel::modelReset, &model,
                         [this] { seen.push_back("reset"); });
        QObject::connect(&model, &StatisticsModel::sampleChanged, &model,
                         [this] { seen.push_back("sample"); });
        QObject::connect(&model, &StatisticsModel::recordsOutdated, &model,
                         [this] { seen.push_back("outdated"); });
        QObject::connect(&model, &StatisticsModel::recordsWanted, &model,
                         [this] { seen.push_back("wanted"); });
    }
    static std::string range(int a, int b) { return std::to_string(a) + "-" + std::to_string(b); }
    std::vector<std::string> take() { return std::exchange(seen, {}); }
};

std::vector<QStringList> rows(const StatisticsModel& model) {
    std::vector<QStringList> out;
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < model.columnCount(); ++c)
            row << model.index(r, c).data().toString();
        out.push_back(row);
    }
    return out;
}

// R1: 10 and 20 pixels (sizes 0.42 and 0.83 mm at 24 px/mm); R2: 7.
std::vector<tanimal> twoReplicates() {
    return {record(QStringLiteral("R1"), 10, 0.42), record(QStringLiteral("R1"), 20, 0.83),
            record(QStringLiteral("R2"), 7, 0.29)};
}

TEST(StatisticsModel, OneRowPerReplicateThenAll) {
    StatisticsModel model;
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 7);
    QStringList header;
    for (int c = 0; c < model.columnCount(); ++c)
        header << model.headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(header, (QStringList{"Replicate", "n", "Mean", "SD", "Median", "Min", "Max"}));

    model.setRecords(twoReplicates(), 3, false);
    // R1: SD sqrt(50) = 7.07; all: mean 37 / 3 = 12.33, squared deviations 5.44 + 58.78 + 28.44
    // = 92.67 over 2, SD 6.81.
    EXPECT_EQ(rows(model),
              (std::vector<QStringList>{{"R1", "2", "15", "7.07", "15", "10", "20"},
                                        {"R2", "1", "7", "", "7", "7", "7"},
                                        {"All", "3", "12.33", "6.81", "10", "7", "20"}}));
    EXPECT_EQ(model.index(0, 0).data(Qt::TextAlignmentRole), QVariant());
    EXPECT_EQ(model.index(0, 2).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_FALSE(model.index(3, 0).data().isValid());

    // In millimetres, with a comma: the mean 0.625 goes to the even hundredth; SD 0.41 / sqrt 2.
    model.setRecords(twoReplicates(), 3, true);
    model.setDecimalSeparator(QStringLiteral(","));
    EXPECT_EQ(rows(model)[0], (QStringList{"R1", "2", "0,62", "0,29", "0,62", "0,42", "0,83"}));
}

TEST(StatisticsModel, TellsItsViewsWhichRowsChanged) {
    StatisticsModel model;
    Signals spy(model);
    std::vector<tanimal> records = twoReplicates();
    model.setRecords(records, 2, false);
    EXPECT_EQ(spy.take(), (std::vector<std::string>{"inserted 0-1", "sample"}));
    // A new replicate comes before All.
    model.setRecords(records, 3, false);
    EXPECT_EQ(spy.take(), (std::vector<std::string>{"removed 1-1", "inserted 1-2", "sample"}));
    // Another record of R2: R2 and All change, R1 does not.
    records.push_back(record(QStringLiteral("R2"), 9, 0.38));
    model.setRecords(records, 4, false);
    EXPECT_EQ(spy.take(), (std::vector<std::string>{"changed 1-2 columns 0-6", "sample"}));
    // The same records again: nothing.
    model.setRecords(records, 4, false);
    EXPECT_TRUE(spy.take().empty());
    // Another record of R1: R1 and All, apart, each on its own.
    records.push_back(record(QStringLiteral("R1"), 12, 0.5));
    model.setRecords(records, 5, false);
    EXPECT_EQ(spy.take(), (std::vector<std::string>{"changed 0-0 columns 0-6",
                                                    "changed 2-2 columns 0-6", "sample"}));
    model.setRecords(records, 4, false);
    spy.take();
    // Taken back to R1 alone.
    model.setRecords(records, 2, false);
    EXPECT_EQ(spy.take(), (std::vector<std::string>{"removed 1-2", "inserted 1-1", "sample"}));
    // A new separator rewrites every number.
    model.setDecimalSeparator(QStringLiteral(","));
    EXPECT_EQ(spy.take(), (std::vector<std::string>{"changed 0-1 columns 0-6"}));
    model.setDecimalSeparator(QStringLiteral(","));
    EXPECT_TRUE(spy.take().empty());
    // No records left.
    model.setRecords(records, 0, false);
    EXPECT_EQ(spy.take(), (std::vector<std::string>{"removed 0-1", "sample"}));
}

// The rows hold the sample's own figures, whatever they were before: lengths whose sizes are the
// same numbers but for a -0, switched to sizes, leave rows equal by == and yet changed.
TEST(StatisticsModel, RowsAreTheSamplesFiguresBitForBit) {
    StatisticsModel model;
    const std::vector<tanimal> records{record(QStringLiteral("R1"), 1284, 1284),
                                       record(QStringLiteral("R1"), -1536, -1536),
                                       record(QStringLiteral("R1"), 0, -0.0)};
    model.setRecords(records, 3, false);
    model.setRecords(records, 3, true);
    ASSERT_EQ(model.summaries().size(), 2u);
    EXPECT_TRUE(std::signbit(model.summaries()[0].median));
    EXPECT_TRUE(sameFigures(model.summaries()[0], model.sample().summaries()[0]));
    EXPECT_EQ(model.index(0, 4).data().toString(), QStringLiteral("0"));
}

TEST(StatisticsModel, AsksForTheRecordsOnceWhenNextRead) {
    StatisticsModel model;
    Signals spy(model);
    const std::vector<tanimal> records = twoReplicates();
    QObject::connect(&model, &StatisticsModel::recordsWanted, &model,
                     [&] { model.setRecords(records, 3, false); });
    model.refresh();
    EXPECT_TRUE(spy.take().empty());
    // Three changes announced: nothing taken until the model is read, then once.
    model.recordsChanged();
    model.recordsChanged();
    model.recordsChanged();
    EXPECT_EQ(model.rowCount(), 0);
    model.refresh();
    EXPECT_EQ(spy.take(), (std::vector<std::string>{"outdated", "outdated", "outdated", "wanted",
                                                    "inserted 0-2", "sample"}));
    model.refresh();
    EXPECT_TRUE(spy.take().empty());
    EXPECT_EQ(model.rowCount(), 3);
}

}  // namespace
