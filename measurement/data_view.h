#pragma once
// The data window as the measurement code sees it: read-outs, replicate chooser, table of records
// and a modal message. What it shows can be read back, so that a click can be taken back.

#include <QString>

class DataView {
public:
    virtual ~DataView() = default;

    // Makes the six read-out labels visible; hideReadouts() hides them again.
    virtual void showReadouts() = 0;
    virtual void hideReadouts() = 0;
    virtual bool readoutsVisible() const = 0;
    virtual void setXReadout(const QString& text) = 0;
    virtual void setYReadout(const QString& text) = 0;
    virtual void setCountReadout(const QString& text) = 0;
    virtual void setLengthReadout(const QString& text) = 0;

    enum class Readout { X, Y, Count, Length };
    virtual QString readoutText(Readout readout) const = 0;
    void setReadout(Readout readout, const QString& text);

    virtual QString replicateText() const = 0;
    virtual void setReplicateText(const QString& text) = 0;
    // The replicate chooser back at the first label, as a new series or count begins.
    void resetReplicateText() { setReplicateText(firstReplicateLabel()); }
    static QString firstReplicateLabel() { return QStringLiteral("R1"); }

    // Row 0 is the fixed header row; rows from 1 hold records. A smaller row count drops the
    // rows beyond it with their texts.
    virtual void setTableRowCount(int rows) = 0;
    virtual void setTableCell(int column, int row, const QString& text) = 0;
    virtual int tableRowCount() const = 0;
    virtual QString tableCell(int column, int row) const = 0;

    // Shows `text` and returns once the user has dismissed it.
    virtual void showModalMessage(const QString& text) = 0;
};
