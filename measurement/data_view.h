#pragma once
// The data window as the measurement code sees it: read-outs, replicate chooser, table of records
// and a modal message.

#include <QString>

class DataView {
public:
    virtual ~DataView() = default;

    // Makes the six read-out labels visible.
    virtual void showReadouts() = 0;
    virtual void setXReadout(const QString& text) = 0;
    virtual void setYReadout(const QString& text) = 0;
    virtual void setCountReadout(const QString& text) = 0;
    virtual void setLengthReadout(const QString& text) = 0;

    virtual QString replicateText() const = 0;
    virtual void setReplicateText(const QString& text) = 0;

    // Row 0 is the fixed header row; rows from 1 hold records.
    virtual void setTableRowCount(int rows) = 0;
    virtual void setTableCell(int column, int row, const QString& text) = 0;

    // Shows `text` and returns once the user has dismissed it.
    virtual void showModalMessage(const QString& text) = 0;
};
