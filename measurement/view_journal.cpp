/*
 * Records the changes a step makes to a data view and replays them in either direction.
 * JournalingView reads the old value, passes the change on and appends an entry;
 * ViewJournal::swap() later walks the entries, backwards to take the step back and forwards to do
 * it again. An entry holds one side's value and trades it for the view's at each swap, so the
 * directions must alternate, which done_ keeps track of.
 */
#include "measurement/view_journal.h"

#include <utility>

namespace {

// Dropped texts are stored flat, this many to a row; a cell in a further column would be lost with
// its row.
constexpr int kColumns = 4;

// Counts the capacity, not the length; a buffer shared by several strings is counted for each of
// them.
std::size_t textBytes(const QString& s) {
    return static_cast<std::size_t>(s.capacity()) * sizeof(QChar);
}

// Sets the table to `rows` rows: the texts of the rows it drops come back, and the rows it adds
// get `restored`, row by row.
std::vector<QString> setRows(DataView& view, int rows, const std::vector<QString>& restored) {
    const int now = view.tableRowCount();
    std::vector<QString> dropped;
    // Read before the count shrinks, while the rows still exist. Going from 5 rows to 3 keeps 8
    // texts, those of row 3 and then row 4.
    for (int row = rows; row < now; ++row) {
        for (int column = 0; column < kColumns; ++column)
            dropped.push_back(view.tableCell(column, row));
    }
    view.setTableRowCount(rows);
    // With now at 3, text 5 goes to column 1 of row 4.
    for (std::size_t i = 0; i < restored.size() && now + static_cast<int>(i) / kColumns < rows; ++i)
        view.setTableCell(static_cast<int>(i) % kColumns, now + static_cast<int>(i) / kColumns,
                          restored[i]);
    return dropped;
}

}  // namespace

void JournalingView::visibility(bool visible) {
    ViewJournal::Change c;
    c.kind = ViewJournal::Change::Kind::Readouts;
    c.other = view_.readoutsVisible();
    if (visible)
        view_.showReadouts();
    else
        view_.hideReadouts();
    // Appended once the view has taken the change, so a call that throws leaves no entry.
    journal_.changes_.push_back(std::move(c));
}

void JournalingView::showReadouts() {
    visibility(true);
}

void JournalingView::hideReadouts() {
    visibility(false);
}

void JournalingView::change(Readout readout, const QString& text) {
    ViewJournal::Change c;
    c.kind = ViewJournal::Change::Kind::Readout;
    c.readout = readout;
    c.otherText = view_.readoutText(readout);
    view_.setReadout(readout, text);
    journal_.changes_.push_back(std::move(c));
}

void JournalingView::setTableRowCount(int rows) {
    ViewJournal::Change c;
    c.kind = ViewJournal::Change::Kind::RowCount;
    c.otherRows = view_.tableRowCount();
    c.dropped = setRows(view_, rows, {});
    journal_.changes_.push_back(std::move(c));
}

void JournalingView::setTableCell(int column, int row, const QString& text) {
    ViewJournal::Change c;
    c.kind = ViewJournal::Change::Kind::Cell;
    c.column = column;
    c.row = row;
    c.otherText = view_.tableCell(column, row);
    view_.setTableCell(column, row, text);
    journal_.changes_.push_back(std::move(c));
}

void JournalingView::showModalMessage(const QString& text) {
    // Kept before it is shown: the message waits for the user, and the step may go on after.
    ViewJournal::Change c;
    c.kind = ViewJournal::Change::Kind::Message;
    c.otherText = text;
    journal_.changes_.push_back(std::move(c));
    view_.showModalMessage(text);
}

void ViewJournal::swap(Change& c, DataView& view) {
    switch (c.kind) {
        case Change::Kind::Readouts: {
            const bool now = view.readoutsVisible();
            if (c.other)
                view.showReadouts();
            else
                view.hideReadouts();
            c.other = now;
            break;
        }
        case Change::Kind::Readout: {
            QString now = view.readoutText(c.readout);
            view.setReadout(c.readout, c.otherText);
            c.otherText = std::move(now);
            break;
        }
        case Change::Kind::RowCount: {
            const int now = view.tableRowCount();
            // Taking back a step from 5 rows to 3 restores 8 texts and leaves dropped empty; doing
            // it again fills dropped anew.
            c.dropped = setRows(view, c.otherRows, c.dropped);
            c.otherRows = now;
            break;
        }
        case Change::Kind::Cell: {
            QString now = view.tableCell(c.column, c.row);
            view.setTableCell(c.column, c.row, c.otherText);
            c.otherText = std::move(now);
            break;
        }
        case Change::Kind::Message:
            break;
    }
}

void ViewJournal::swap(DataView& view) {
    // Reversed because later changes build on earlier ones: a cell in an added row gets its old
    // text back before that row goes.
    if (done_) {
        // Messages are not shown again when a step is taken back.
        for (auto it = changes_.rbegin(); it != changes_.rend(); ++it)
            swap(*it, view);
        done_ = false;
        return;
    }
    // Set before the loop, so done() already answers true while a message waits for the user.
    done_ = true;
    for (Change& c : changes_) {
        if (c.kind == Change::Kind::Message)
            view.showModalMessage(c.otherText);
        else
            swap(c, view);
    }
}

std::size_t ViewJournal::bytes() const {
    std::size_t total = sizeof(ViewJournal) + changes_.capacity() * sizeof(Change);
    for (const Change& c : changes_) {
        total += textBytes(c.otherText) + c.dropped.capacity() * sizeof(QString);
        for (const QString& s : c.dropped)
            total += textBytes(s);
    }
    return total;
}
