#pragma once
// The data window's "Statistics" page: a histogram of the sizes of the current measurement's
// records, stacked by replicate label, over bins of a width chosen automatically or typed; and a
// table of n, mean, SD, median, min and max per replicate and over all records. Sizes are in
// millimetres while a calibration is in force, else lengths in pixels.
//
// It follows the records it is given (SizeSample keeps the statistics up to date record by
// record) and draws at most once per turn of the event loop, however many changes come in
// between. Qt Charts makes one bar item per replicate and bin, and laying them out is the cost of
// a redraw: the histogram is kept at 100 bins at most and at 1000 bar segments in all (bins times
// replicates, so 76 bins for 13 replicates), merging neighbouring bins into ones of the next
// 1-2-5 width when it would have more. Only the bars whose counts changed are set again when the
// bins stay.

#include <QWidget>
#include <vector>

#include "measurement/tanimal.h"
#include "statistics/histogram.h"
#include "statistics/size_sample.h"
#include "ui/file_dialogs.h"

class Measurement;
class QBarSet;
class QCategoryAxis;
class QChart;
class QChartView;
class QLabel;
class QLineEdit;
class QMenu;
class QStackedBarSeries;
class QTableWidget;
class QTimer;
class QValueAxis;

class StatisticsPage : public QWidget {
    Q_OBJECT

public:
    explicit StatisticsPage(QWidget* parent = nullptr);

    // The measurement changed: at the next turn of the event loop the page takes its records of the
    // current measurement (animals[0, number)), in millimetres when `std` is set, and redraws.
    // Read then rather than now, so that a command that announces the change before it is done
    // (a new measurement clears the click history first) is seen whole. `measurement` must live
    // until then.
    void measurementChanged(const Measurement& measurement);
    // records[0, count) in millimetres when `calibrated`, else in pixels: the statistics follow at
    // once, the chart and the table at the next turn of the event loop.
    void setRecords(const std::vector<tanimal>& records, int count, bool calibrated);
    // Brings the chart and the table up to date now if anything changed since they were drawn.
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

    // What the page shows: the sample it follows and the histogram last drawn.
    const SizeSample& sample() const { return sample_; }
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
    QChartView* Chart = nullptr;
    QTableWidget* Table = nullptr;
    // Shown on a right click anywhere on the page but the bin width field; the data window's owner
    // fills it with the commands that work on the page.
    QMenu* ContextMenu = nullptr;
    FileDialog SaveChartDialog{FileDialog::Kind::Save};

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void scheduleRedraw();
    void drawTable(const std::vector<Summary>& rows, const QString& separator);
    void drawChart(const std::vector<QString>& labels, const Histogram& h,
                   const QString& separator);
    void drawAxes(const Histogram& h, const QString& separator);
    void showWidthUsed(bool typedValid, bool typedInvalid, const QString& separator);
    QString unit() const;

    SizeSample sample_;
    const Measurement* changedMeasurement_ = nullptr;  // to be read at the next redraw
    bool dirty_ = true;
    QTimer* redrawTimer_ = nullptr;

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
