#pragma once
// What a step changed in the data view, kept while the step runs, so that it can be taken back and
// done again: each change with the value on the other side of it (before the change while the
// step is done, after it while the step is taken back), the texts of the table rows a smaller row
// count dropped included. One swap serves both ways: it puts the other values on the view and
// keeps what the view showed instead. Messages are shown again when the step is done again, never
// when it is taken back.

#include <QString>
#include <cstddef>
#include <vector>

#include "measurement/data_view.h"

class ViewJournal {
public:
    // While the step is done: takes every change back, the last first. While it is taken back:
    // makes every change again, the first first, and shows its messages again.
    void swap(DataView& view);
    // Whether the view is as after the step (true from the moment it is kept).
    bool done() const { return done_; }

    bool empty() const { return changes_.empty(); }
    // Memory held for it.
    std::size_t bytes() const;

private:
    friend class JournalingView;
    struct Change {
        enum class Kind { Readouts, Readout, RowCount, Cell, Message } kind = Kind::Readouts;
        DataView::Readout readout = DataView::Readout::X;
        int column = 0;
        int row = 0;         // Cell: the row
        int otherRows = 0;   // RowCount: the row count on the other side
        bool other = false;  // Readouts: the visibility on the other side
        QString otherText;   // Readout, Cell: the text on the other side; Message: the message
        std::vector<QString> dropped;  // RowCount: texts of the rows the other side lacks, 4 a row
    };
    static void swap(Change& c, DataView& view);

    std::vector<Change> changes_;
    bool done_ = true;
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
