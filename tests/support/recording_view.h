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
    void showReadouts() override { readoutsVisible = true; }
    void setXReadout(const QString& t) override { x = t; }
    void setYReadout(const QString& t) override { y = t; }
    void setCountReadout(const QString& t) override { count = t; }
    void setLengthReadout(const QString& t) override { length = t; }
    QString replicateText() const override { return replicate; }
    void setReplicateText(const QString& t) override { replicate = t; }
    void setTableRowCount(int rows) override;
    void setTableCell(int column, int row, const QString& text) override;
    void showModalMessage(const QString& text) override { messages.push_back(text); }

    // Cell text, empty for a cell never written or cut off by a smaller row count.
    QString cell(int column, int row) const;
    // Columns 0..3 of a row joined by "|", e.g. "1|R1|5|0".
    QString row(int row) const;

    bool readoutsVisible = false;
    QString x = QStringLiteral("Label1"), y = QStringLiteral("Label1");
    QString count = QStringLiteral("Label3"), length = QStringLiteral("Label3");
    QString replicate = QStringLiteral("R1");
    int rowCount = 5;
    std::vector<QString> messages;

private:
    std::map<std::pair<int, int>, QString> cells_;
};
