#include "measurement/view_journal.h"

namespace {

constexpr int kColumns = 4;

std::size_t textBytes(const QString& s) {
    return static_cast<std::size_t>(s.capacity()) * sizeof(QChar);
}

}  // namespace

void JournalingView::visibility(bool visible) {
    ViewJournal::Change c;
    c.kind = ViewJournal::Change::Kind::Readouts;
    c.visibleBefore = view_.readoutsVisible();
    c.visibleAfter = visible;
    if (visible)
        view_.showReadouts();
    else
        view_.hideReadouts();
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
    c.before = view_.readoutText(readout);
    c.after = text;
    view_.setReadout(readout, text);
    journal_.changes_.push_back(std::move(c));
}

void JournalingView::setTableRowCount(int rows) {
    ViewJournal::Change c;
    c.kind = ViewJournal::Change::Kind::RowCount;
    c.row = view_.tableRowCount();
    c.rowsAfter = rows;
    for (int row = rows; row < c.row; ++row) {
        for (int column = 0; column < kColumns; ++column)
            c.dropped.push_back(view_.tableCell(column, row));
    }
    view_.setTableRowCount(rows);
    journal_.changes_.push_back(std::move(c));
}

void JournalingView::setTableCell(int column, int row, const QString& text) {
    ViewJournal::Change c;
    c.kind = ViewJournal::Change::Kind::Cell;
    c.column = column;
    c.row = row;
    c.before = view_.tableCell(column, row);
    c.after = text;
    view_.setTableCell(column, row, text);
    journal_.changes_.push_back(std::move(c));
}

void JournalingView::showModalMessage(const QString& text) {
    // Kept before it is shown: the message waits for the user, and the click may go on after.
    ViewJournal::Change c;
    c.kind = ViewJournal::Change::Kind::Message;
    c.after = text;
    journal_.changes_.push_back(std::move(c));
    view_.showModalMessage(text);
}

void ViewJournal::takeBack(DataView& view) const {
    for (auto it = changes_.rbegin(); it != changes_.rend(); ++it) {
        const Change& c = *it;
        switch (c.kind) {
            case Change::Kind::Readouts:
                if (c.visibleBefore)
                    view.showReadouts();
                else
                    view.hideReadouts();
                break;
            case Change::Kind::Readout:
                view.setReadout(c.readout, c.before);
                break;
            case Change::Kind::RowCount:
                view.setTableRowCount(c.row);
                for (std::size_t i = 0; i < c.dropped.size(); ++i) {
                    const int row = c.rowsAfter + static_cast<int>(i) / kColumns;
                    view.setTableCell(static_cast<int>(i) % kColumns, row, c.dropped[i]);
                }
                break;
            case Change::Kind::Cell:
                view.setTableCell(c.column, c.row, c.before);
                break;
            case Change::Kind::Message:
                break;
        }
    }
}

void ViewJournal::doAgain(DataView& view) const {
    for (const Change& c : changes_) {
        switch (c.kind) {
            case Change::Kind::Readouts:
                if (c.visibleAfter)
                    view.showReadouts();
                else
                    view.hideReadouts();
                break;
            case Change::Kind::Readout:
                view.setReadout(c.readout, c.after);
                break;
            case Change::Kind::RowCount:
                view.setTableRowCount(c.rowsAfter);
                break;
            case Change::Kind::Cell:
                view.setTableCell(c.column, c.row, c.after);
                break;
            case Change::Kind::Message:
                view.showModalMessage(c.after);
                break;
        }
    }
}

std::size_t ViewJournal::bytes() const {
    std::size_t total = sizeof(ViewJournal) + changes_.capacity() * sizeof(Change);
    for (const Change& c : changes_) {
        total += textBytes(c.before) + textBytes(c.after) + c.dropped.capacity() * sizeof(QString);
        for (const QString& s : c.dropped)
            total += textBytes(s);
    }
    return total;
}
