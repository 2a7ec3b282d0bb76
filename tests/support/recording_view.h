#pragma once
// A DataView that keeps what it was told: read-out texts, the table as a grid of cells, the
// replicate text and the modal messages shown.

#include <QString>
#include <map>
#include <utility>
#include <vector>

#include "measurement/data_view.h"

class RecordingView : public DataView {
public:
    void showReadouts() override { shown = true; }
    void hideReadouts() override { shown = false; }
    bool readoutsVisible() const override { return shown; }
    void setXReadout(const QString& t) override { x = t; }
    void setYReadout(const QString& t) override { y = t; }
    void setCountReadout(const QString& t) override { count = t; }
    void setLengthReadout(const QString& t) override { length = t; }
    QString readoutText(Readout readout) const override;
    QString replicateText() const override { return replicate; }
    void setReplicateText(const QString& t) override { replicate = t; }
    void setTableRowCount(int rows) override;
    void setTableCell(int column, int row, const QString& text) override;
    int tableRowCount() const override { return rowCount; }
    QString tableCell(int column, int row) const override { return cell(column, row); }
    void showModalMessage(const QString& text) override { messages.push_back(text); }

    // Cell text, empty for a cell never written or cut off by a smaller row count.
    QString cell(int column, int row) const;
    // Columns 0..3 of a row joined by "|", e.g. "1|R1|5|0".
    QString row(int row) const;

    bool shown = false;  // the read-outs

    QString x = QStringLiteral("Label1"), y = QStringLiteral("Label1");
    QString count = QStringLiteral("Label3"), length = QStringLiteral("Label3");
    QString replicate = QStringLiteral("R1");
    int rowCount = 5;
    std::vector<QString> messages;

    // Everything it shows (messages aside), to compare one moment with another.
    struct Shown {
        bool readouts;
        QString x, y, count, length, replicate;
        int rowCount;
        std::map<std::pair<int, int>, QString> cells;
        friend bool operator==(const Shown&, const Shown&) = default;
    };
    // A cell never written and one written empty show the same.
    Shown now() const;

private:
    std::map<std::pair<int, int>, QString> cells_;
};
