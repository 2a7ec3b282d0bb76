#pragma once
// What a click changed in the data view, kept while the click runs, so that it can be taken back
// and done again: each change with what it replaced, the texts of the table rows a smaller row
// count dropped included. Messages are shown again when the click is done again, never when it is
// taken back.

#include <QString>
#include <cstddef>
#include <vector>

#include "measurement/data_view.h"

class ViewJournal {
public:
    // Puts every change back as it was before, last first.
    void takeBack(DataView& view) const;
    // Makes every change again, first first, and shows the messages again.
    void doAgain(DataView& view) const;

    bool empty() const { return changes_.empty(); }
    // Memory held for it.
    std::size_t bytes() const;

private:
    friend class JournalingView;
    struct Change {
        enum class Kind { Readouts, Readout, RowCount, Cell, Message } kind = Kind::Readouts;
        DataView::Readout readout = DataView::Readout::X;
        int column = 0;
        int row = 0;        // Cell: the row; RowCount: the row count before
        int rowsAfter = 0;  // RowCount: the row count set
        bool visibleBefore = false;
        bool visibleAfter = false;
        QString before;
        QString after;
        std::vector<QString> dropped;  // RowCount: rows' texts it dropped, row by row, 4 a row
    };
    std::vector<Change> changes_;
};

// A DataView that passes everything on to `view` and writes each change into `journal`.
class JournalingView : public DataView {
public:
    JournalingView(DataView& view, ViewJournal& journal) : view_(view), journal_(journal) {}

    void showReadouts() override;
    void hideReadouts() override;
    bool readoutsVisible() const override { return view_.readoutsVisible(); }
    void setXReadout(const QString& text) override { change(Readout::X, text); }
    void setYReadout(const QString& text) override { change(Readout::Y, text); }
    void setCountReadout(const QString& text) override { change(Readout::Count, text); }
    void setLengthReadout(const QString& text) override { change(Readout::Length, text); }
    QString readoutText(Readout readout) const override { return view_.readoutText(readout); }
    QString replicateText() const override { return view_.replicateText(); }
    void setReplicateText(const QString& text) override { view_.setReplicateText(text); }
    void setTableRowCount(int rows) override;
    void setTableCell(int column, int row, const QString& text) override;
    int tableRowCount() const override { return view_.tableRowCount(); }
    QString tableCell(int column, int row) const override { return view_.tableCell(column, row); }
    void showModalMessage(const QString& text) override;

private:
    void change(Readout readout, const QString& text);
    void visibility(bool visible);

    DataView& view_;
    ViewJournal& journal_;
};
