/*
 * Stands in for the real view by holding the table in a map keyed by column, then row, so that
 * cells can be read one by one, as a joined row, or within a snapshot of the whole view.
 */
#include "tests/support/recording_view.h"

void RecordingView::setTableRowCount(int rows) {
    rowCount = rows;
    for (auto it = cells_.begin(); it != cells_.end();) {
        // Cells past the new end are erased for good, so growing the table again shows them empty.
        it = it->first.second >= rows ? cells_.erase(it) : std::next(it);
    }
}

// The row is not checked against rowCount, nor does writing raise it.
void RecordingView::setTableCell(int column, int row, const QString& text) {
    cells_[{column, row}] = text;
}

QString RecordingView::cell(int column, int row) const {
    const auto it = cells_.find({column, row});
    return it == cells_.end() ? QString() : it->second;
}

QString RecordingView::row(int r) const {
    return cell(0, r) + u'|' + cell(1, r) + u'|' + cell(2, r) + u'|' + cell(3, r);
}

QString RecordingView::readoutText(Readout readout) const {
    switch (readout) {
        case Readout::X:
            return x;
        case Readout::Y:
            return y;
        case Readout::Count:
            return count;
        case Readout::Length:
            break;
    }
    return length;
}

RecordingView::Shown RecordingView::now() const {
    Shown s{shown, x, y, count, length, replicate, rowCount, {}};
    for (const auto& [at, text] : cells_) {
        if (!text.isEmpty())
            s.cells[at] = text;
    }
    return s;
}
