#pragma once
// The data window. It has no logic of its own: click processing, the mode commands, start-up,
// loading and the files write to its controls. It is the measurement code's DataView, and holds the
// text pane's lines (MemoText) behind the pane on its second page. Its third page shows the sizes'
// statistics and histogram (StatisticsPage) of its StatisticsModel, which whoever holds the
// measurement hands the records.

#include <QWidget>

#include "ausgabe/statistics_page.h"
#include "measurement/data_view.h"
#include "platform/memo_text.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QTableWidget;
class QTabWidget;
class StatisticsModel;

class TForm3 : public QWidget, public DataView {
    Q_OBJECT

public:
    TForm3();

    // DataView
    void showReadouts() override;
    void hideReadouts() override;
    bool readoutsVisible() const override;
    QString readoutText(Readout readout) const override;
    void setXReadout(const QString& text) override;
    void setYReadout(const QString& text) override;
    void setCountReadout(const QString& text) override;
    void setLengthReadout(const QString& text) override;
    QString replicateText() const override;
    void setReplicateText(const QString& text) override;
    void setTableRowCount(int rows) override;
    void setTableCell(int column, int row, const QString& text) override;
    // Rows of the table, the fixed header row included, and a cell's text (row 0: the header).
    int tableRowCount() const override;
    QString tableCell(int column, int row) const override;
    void showModalMessage(const QString& text) override;

    // The text pane's lines. After changing them, memoChanged() puts them on screen.
    MemoText& memo() { return memo_; }
    void memoChanged();

    QLabel* Label4 = nullptr;
    QComboBox* Combo_replikate = nullptr;
    QLabel* Label1 = nullptr;  // x read-out
    QLabel* Label2 = nullptr;  // y read-out
    QLabel* Label6 = nullptr;  // "Counts:"
    QLabel* Label5 = nullptr;  // count read-out
    QLabel* Label7 = nullptr;  // "Length:"
    QLabel* Label3 = nullptr;  // length read-out
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QTableWidget* StringGrid1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QWidget* TabSheet3 = nullptr;
    StatisticsModel* StatisticsData = nullptr;  // what the Statistics page shows
    StatisticsPage* Statistics = nullptr;

private:
    MemoText memo_;
};

extern TForm3* Form3;
