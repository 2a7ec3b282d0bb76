#pragma once
// The data window's "Statistics" page: a histogram of the sizes of the current measurement's
// records, stacked by replicate label, over bins of a width chosen automatically or typed; and a
// table of n, mean, SD, median, min and max per replicate and over all records. Sizes are in
// millimetres while a calibration is in force, else lengths in pixels.
//
// It shows what its StatisticsModel holds, never the measurement: the table is a view of the
// model, the chart is drawn from the model's sample. It draws at most once per turn of the event
// loop, however many changes come in between, and asks the model for the records then. Qt Charts
// makes one bar item per replicate and bin, and laying them out is the cost of a redraw: the
// histogram is kept at 100 bins at most and at 1000 bar segments in all (bins times replicates, so
// 76 bins for 13 replicates), merging neighbouring bins into ones of the next 1-2-5 width when it
// would have more. Only the bars whose counts changed are set again when the bins stay.

#include <QWidget>
#include <vector>

#include "statistics/histogram.h"
#include "statistics/size_sample.h"
#include "ui/file_dialogs.h"

class QBarSet;
class QCategoryAxis;
class QChart;
class QChartView;
class QLabel;
class QLineEdit;
class QMenu;
class QStackedBarSeries;
class QTableView;
class QTimer;
class QValueAxis;
class StatisticsModel;

class StatisticsPage : public QWidget {
    Q_OBJECT

public:
    // Shows `model`, which must outlive the page.
    explicit StatisticsPage(StatisticsModel* model, QWidget* parent = nullptr);

    StatisticsModel& model() const { return *model_; }
    // Brings the model, the chart and the table up to date now if anything changed since they
    // were drawn.
    void redraw();

    // The table as Copy Statistics puts it on the clipboard, in the current locale facts.
    QString statisticsText();
    // "Copy Statistics": that text on the clipboard.
    void copyStatistics();
    // "Save Chart...": the save dialog, then the chart written to the path chosen.
    void saveChart();
    // The chart as a PNG picture or an SVG drawing, by the path's extension (.png or .svg, in any
    // case); any other name throws Error and writes nothing. A failed write throws Error naming the
    // path; an existing file is replaced only by a complete new one.
    void saveChartTo(const QString& path);

    // What the page shows: its model's sample and the histogram last drawn.
    const SizeSample& sample() const;
    const Histogram& histogram() const { return drawn_; }
    // How often the chart and the table were drawn.
    int redraws() const { return redraws_; }

    // Bars at most, and bar segments at most (bins times replicates).
    static constexpr int kMostBins = 100;
    static constexpr int kMostSegments = 1000;
    // The most bins for `replicates` stacked replicates: kMostSegments shared out, 10 to kMostBins.
    static int mostBins(int replicates);

    QLabel* BinWidthLabel = nullptr;  // "Bin width:"
    QLineEdit* BinWidth = nullptr;    // empty: automatic
    QLabel* BinWidthUsed = nullptr;   // the width drawn, and how it came about
    QTableView* Table = nullptr;
    // The chart's view, made when the page is first shown or the chart is first asked for (Qt
    // Charts' graphics view costs some megabytes a session that never looks at it need not hold),
    // drawing what the page has followed so far.
    QChartView* chartView();
    bool chartMade() const { return Chart != nullptr; }
    // Shown on a right click anywhere on the page but the bin width field; the data window's owner
    // fills it with the commands that work on the page.
    QMenu* ContextMenu = nullptr;
    FileDialog SaveChartDialog{FileDialog::Kind::Save};

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void scheduleRedraw();
    void drawChart(const std::vector<QString>& labels, const Histogram& h,
                   const QString& separator);
    void drawAxes(const Histogram& h, const QString& separator);
    void showWidthUsed(bool typedValid, bool typedInvalid, const QString& separator);
    QString unit() const;

    StatisticsModel* model_ = nullptr;
    bool dirty_ = true;
    QTimer* redrawTimer_ = nullptr;

    QChartView* Chart = nullptr;
    QChart* chart_ = nullptr;
    QStackedBarSeries* series_ = nullptr;
    QCategoryAxis* axisX_ = nullptr;
    QValueAxis* axisY_ = nullptr;
    std::vector<QBarSet*> sets_;
    Histogram drawn_;
    QString drawnSeparator_;
    bool drawnCalibrated_ = false;
    int drawnTop_ = -1;
    int redraws_ = 0;
};
