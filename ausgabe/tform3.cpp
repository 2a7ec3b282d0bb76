/*
 * Builds the data window at fixed positions and lets callers read and write its readouts,
 * replicate box and table as plain text. Table calls count the header as row 0, while the widget
 * keeps its header apart, so data rows are shifted by one between the two. The memo page only
 * displays the text held in memo_, and the statistics page draws from a model the window owns.
 */
#include "ausgabe/tform3.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "statistics/statistics_model.h"
#include "ui/chooser.h"
#include "ui/message_boxes.h"
#include "ui/placed_label.h"

// The constructor does not set this pointer; it stays null until the window's creator assigns it.
TForm3* Form3 = nullptr;

namespace {

// The layout makes the content a child of the page, and addTab later hands the page to the tab
// widget, so neither needs deleting by hand.
QWidget* filledPage(QWidget* content) {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    return page;
}

}  // namespace

TForm3::TForm3() {
    setWindowTitle(QStringLiteral("Data"));
    // An open data window does not keep the application running once its other windows are closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(495, 770);

    Label4 = placedLabel(this, QStringLiteral("Replicate No."), 13, 1, true);
    Combo_replikate = new QComboBox(this);
    makeChooser(Combo_replikate);
    for (int i = 1; i <= 13; ++i)
        Combo_replikate->addItem(QStringLiteral("R%1").arg(i));
    // Qt selects the first item added to an empty combo box, which changes its text, so the text
    // is reset only after the list is filled.
    resetReplicateText();
    Combo_replikate->setGeometry(13, 17, 82, 24);

    // Label5 is the value beside "Counts:" and Label3 the one beside "Length:"; the texts given
    // here are placeholders until the setters run.
    Label1 = placedLabel(this, QStringLiteral("Label1"), 140, 9, false);
    Label2 = placedLabel(this, QStringLiteral("Label1"), 140, 25, false);
    Label6 = placedLabel(this, QStringLiteral("Counts:"), 188, 9, false);
    Label5 = placedLabel(this, QStringLiteral("Label3"), 237, 9, false);
    Label7 = placedLabel(this, QStringLiteral("Length:"), 189, 25, false);
    Label3 = placedLabel(this, QStringLiteral("Label3"), 237, 25, false);

    StringGrid1 = new QTableWidget(4, 4);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->verticalHeader()->hide();
    StringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid1->verticalHeader()->setDefaultSectionSize(24);
    StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid1->horizontalHeader()->setDefaultSectionSize(64);
    StringGrid1->horizontalHeader()->setFixedHeight(24);
    StringGrid1->horizontalHeader()->setHighlightSections(false);
    // Even with empty texts this creates the four header items, which setTableCell and tableCell
    // use without a null check.
    StringGrid1->setHorizontalHeaderLabels({QString(), QString(), QString(), QString()});

    Memo1 = new QPlainTextEdit;
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    PageControl1 = new QTabWidget(this);
    PageControl1->setGeometry(9, 49, 457, 703);
    TabSheet1 = filledPage(StringGrid1);
    TabSheet2 = filledPage(Memo1);
    PageControl1->addTab(TabSheet1, QStringLiteral("TabSheet1"));
    PageControl1->addTab(TabSheet2, QStringLiteral("TabSheet2"));
    // The model comes first because the page connects to it while being built and keeps the
    // pointer.
    StatisticsData = new StatisticsModel(this);
    Statistics = new StatisticsPage(StatisticsData);
    TabSheet3 = filledPage(Statistics);
    PageControl1->addTab(TabSheet3, QStringLiteral("Statistics"));
    PageControl1->setCurrentIndex(0);
}

void TForm3::showReadouts() {
    for (QLabel* l : {Label1, Label2, Label6, Label5, Label7, Label3})
        l->show();
}

void TForm3::hideReadouts() {
    for (QLabel* l : {Label1, Label2, Label6, Label5, Label7, Label3})
        l->hide();
}

// Label1 answers for all six labels, since they are shown and hidden together.
bool TForm3::readoutsVisible() const {
    // Hidden while the window is, the labels keep their own flag.
    return !Label1->isHidden();
}

QString TForm3::readoutText(Readout readout) const {
    switch (readout) {
        case Readout::X:
            return Label1->text();
        case Readout::Y:
            return Label2->text();
        case Readout::Count:
            return Label5->text();
        case Readout::Length:
            break;
    }
    return Label3->text();
}

// No layout manages these labels, so each must be resized to its new text or a longer one would be
// cut off.
static void setLabelText(QLabel* label, const QString& text) {
    label->setText(text);
    label->adjustSize();
}

void TForm3::setXReadout(const QString& text) {
    setLabelText(Label1, text);
}
void TForm3::setYReadout(const QString& text) {
    setLabelText(Label2, text);
}
void TForm3::setCountReadout(const QString& text) {
    setLabelText(Label5, text);
}
void TForm3::setLengthReadout(const QString& text) {
    setLabelText(Label3, text);
}

QString TForm3::replicateText() const {
    return Combo_replikate->currentText();
}

// Changes the edit text but not the selected item, so labels outside R1 to R13 are possible.
void TForm3::setReplicateText(const QString& text) {
    Combo_replikate->setEditText(text);
}

// A count of 5 leaves 4 widget rows; 1 or less leaves none. Rows cut off lose their items.
void TForm3::setTableRowCount(int rows) {
    // Row 0 is the header; it always stays.
    StringGrid1->setRowCount(rows > 1 ? rows - 1 : 0);
}

void TForm3::setTableCell(int column, int row, const QString& text) {
    if (row == 0) {
        StringGrid1->horizontalHeaderItem(column)->setText(text);
        return;
    }
    // Items are created on the first write to a cell. Row 3 here is widget row 2, which must
    // already exist through setTableRowCount.
    QTableWidgetItem* item = StringGrid1->item(row - 1, column);
    if (!item) {
        item = new QTableWidgetItem;
        StringGrid1->setItem(row - 1, column, item);
    }
    item->setText(text);
}

int TForm3::tableRowCount() const {
    return StringGrid1->rowCount() + 1;
}

QString TForm3::tableCell(int column, int row) const {
    if (row == 0)
        return StringGrid1->horizontalHeaderItem(column)->text();
    // A cell never written has no item and reads as an empty string.
    const QTableWidgetItem* item = StringGrid1->item(row - 1, column);
    return item ? item->text() : QString();
}

void TForm3::showModalMessage(const QString& text) {
    showMessage(text);
}

// Replaces the whole text, which also resets the cursor and clears the widget's undo history.
void TForm3::memoChanged() {
    Memo1->setPlainText(memo_.text());
}
