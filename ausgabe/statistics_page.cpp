#include "ausgabe/statistics_page.h"

#include <QApplication>
#include <QBarSet>
#include <QBuffer>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QStackedBarSeries>
#include <QSvgGenerator>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

#include "platform/atomic_file.h"
#include "platform/convert.h"
#include "platform/error.h"
#include "platform/locale_facts.h"
#include "statistics/bin_width.h"
#include "statistics/statistics_model.h"
#include "statistics/statistics_text.h"

namespace {

// One colour per replicate in the order of first appearance, as distinct as thirteen can be; more
// replicates take them again.
const QColor kColours[] = {
    QColor(0x1f, 0x77, 0xb4), QColor(0xff, 0x7f, 0x0e), QColor(0x2c, 0xa0, 0x2c),
    QColor(0xd6, 0x27, 0x28), QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b),
    QColor(0xe3, 0x77, 0xc2), QColor(0x7f, 0x7f, 0x7f), QColor(0xbc, 0xbd, 0x22),
    QColor(0x17, 0xbe, 0xcf), QColor(0x39, 0x3b, 0x79), QColor(0x63, 0x79, 0x39),
    QColor(0x84, 0x3c, 0x39)};

// More changed bars than this in one bar set are replaced with all its values at once.
constexpr std::size_t kMostBarsSetOneByOne = 2;

QList<qreal> barValues(const std::vector<int>& counts) {
    QList<qreal> values;
    values.reserve(static_cast<qsizetype>(counts.size()));
    for (int c : counts)
        values.append(c);
    return values;
}

}  // namespace

int StatisticsPage::mostBins(int replicates) {
    return std::clamp(kMostSegments / std::max(replicates, 1), 10, kMostBins);
}

StatisticsPage::StatisticsPage(StatisticsModel* model, QWidget* parent)
    : QWidget(parent), model_(model) {
    BinWidthLabel = new QLabel(QStringLiteral("Bin width:"));
    BinWidth = new QLineEdit;
    BinWidth->setPlaceholderText(QStringLiteral("automatic"));
    BinWidth->setFixedWidth(90);
    BinWidthUsed = new QLabel;
    auto* widthRow = new QHBoxLayout;
    widthRow->addWidget(BinWidthLabel);
    widthRow->addWidget(BinWidth);
    widthRow->addWidget(BinWidthUsed, 1);

    Table = new QTableView;
    Table->setModel(model_);
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table->verticalHeader()->hide();
    Table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Table->verticalHeader()->setDefaultSectionSize(24);
    Table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    Table->horizontalHeader()->setHighlightSections(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(widthRow);
    layout->addWidget(Table, 2);

    ContextMenu = new QMenu(this);

    redrawTimer_ = new QTimer(this);
    redrawTimer_->setSingleShot(true);
    redrawTimer_->setInterval(0);
    connect(redrawTimer_, &QTimer::timeout, this, &StatisticsPage::redraw);
    connect(BinWidth, &QLineEdit::textChanged, this, &StatisticsPage::scheduleRedraw);
    // Records announced are taken at the redraw, which redraws only if they changed anything.
    connect(model_, &StatisticsModel::recordsOutdated, this, [this] {
        if (!redrawTimer_->isActive())
            redrawTimer_->start();
    });
    connect(model_, &StatisticsModel::sampleChanged, this, &StatisticsPage::scheduleRedraw);
    scheduleRedraw();
}

QChartView* StatisticsPage::chartView() {
    if (Chart)
        return Chart;
    chart_ = new QChart;
    chart_->legend()->setAlignment(Qt::AlignBottom);
    chart_->setMargins(QMargins(4, 4, 4, 4));
    series_ = new QStackedBarSeries;
    series_->setBarWidth(1.0);
    chart_->addSeries(series_);
    axisX_ = new QCategoryAxis;
    axisX_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axisX_->setGridLineVisible(false);
    chart_->addAxis(axisX_, Qt::AlignBottom);
    series_->attachAxis(axisX_);
    axisY_ = new QValueAxis;
    axisY_->setLabelFormat(QStringLiteral("%d"));
    axisY_->setTickType(QValueAxis::TicksDynamic);
    axisY_->setTickAnchor(0);
    axisY_->setTitleText(QStringLiteral("Records"));
    chart_->addAxis(axisY_, Qt::AlignLeft);
    series_->attachAxis(axisY_);
    Chart = new QChartView(chart_);
    Chart->setRenderHint(QPainter::Antialiasing, false);
    // Between the bin width and the table, as it always stood.
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, Chart, 3);
    layout()->activate();
    // What the page followed while it had no chart is drawn now, every bar anew; a change not
    // yet taken is drawn by the redraw already on its way.
    drawnTop_ = -1;
    if (!dirty_)
        drawChart(sample().labels(), drawn_, drawnSeparator_);
    return Chart;
}

void StatisticsPage::showEvent(QShowEvent* event) {
    chartView();
    QWidget::showEvent(event);
}

const SizeSample& StatisticsPage::sample() const {
    return model_->sample();
}

void StatisticsPage::scheduleRedraw() {
    dirty_ = true;
    if (!redrawTimer_->isActive())
        redrawTimer_->start();
}

QString StatisticsPage::unit() const {
    return sample().calibrated() ? QStringLiteral("mm") : QStringLiteral("pixels");
}

void StatisticsPage::redraw() {
    // Records announced since the last redraw are taken now; a click that completes no record
    // changes nothing here.
    model_->refresh();
    if (!dirty_)
        return;
    dirty_ = false;
    redrawTimer_->stop();
    ++redraws_;

    const QString separator = currentLocaleFacts().decimalSeparator;
    model_->setDecimalSeparator(separator);

    const SizeSample& s = sample();
    const std::vector<QString> labels = s.labels();
    const std::vector<std::span<const double>> groups = s.groups();
    const int most = mostBins(static_cast<int>(labels.size()));
    // A typed width the values cannot be drawn at is refused as a text that is no width is.
    const QString typedText = BinWidth->text().trimmed();
    Histogram h;
    bool typedUsed = false;
    if (const std::optional<double> typed = parseBinWidth(typedText, separator)) {
        h = makeHistogram(groups, *typed, most);
        typedUsed = h.drawable;
    }
    if (!typedUsed) {
        h = Histogram{};
        if (const std::optional<double> automatic = automaticBinWidth(SortedGroups(groups)))
            h = makeHistogram(groups, *automatic, most);
    }
    drawChart(labels, h, separator);
    showWidthUsed(typedUsed, !typedUsed && !typedText.isEmpty(), separator);
}

void StatisticsPage::drawChart(const std::vector<QString>& labels, const Histogram& h,
                               const QString& separator) {
    if (!chart_) {
        // Kept to be drawn when the chart is made.
        drawn_ = h;
        drawnSeparator_ = separator;
        drawnCalibrated_ = sample().calibrated();
        return;
    }
    // Replicates come in the order of their first record: a new one comes last, an undo takes the
    // last away. The bar sets of the replicates in front that stay are kept, the others go, and
    // the new ones are handed over together, so that the chart lays out once.
    std::size_t keep = 0;
    while (keep < std::min(labels.size(), sets_.size()) && labels[keep] == sets_[keep]->label())
        ++keep;
    if (keep == 0 && !sets_.empty()) {
        series_->clear();  // all at once: a new measurement
        sets_.clear();
    }
    while (sets_.size() > keep) {
        series_->remove(sets_.back());
        sets_.pop_back();
    }
    // Each call on a bar set costs a layout of the chart's bars: a kept set with one or two
    // changed counts (mostly one bar of one replicate) has those bars set again, one with more, or
    // with another number of bins, all its values replaced at once.
    for (std::size_t i = 0; i < keep; ++i) {
        QBarSet* set = sets_[i];
        const std::vector<int>& counts = h.counts[i];
        std::vector<int> changed;
        if (set->count() == h.bins) {
            for (int b = 0; b < h.bins && changed.size() <= kMostBarsSetOneByOne; ++b) {
                if (set->at(b) != counts[static_cast<std::size_t>(b)])
                    changed.push_back(b);
            }
        }
        if (set->count() != h.bins || changed.size() > kMostBarsSetOneByOne) {
            set->remove(0, set->count());
            set->append(barValues(counts));
        } else {
            for (int b : changed)
                set->replace(b, counts[static_cast<std::size_t>(b)]);
        }
    }
    QList<QBarSet*> added;
    for (std::size_t i = keep; i < labels.size(); ++i) {
        auto* set = new QBarSet(labels[i]);
        set->setColor(kColours[i % std::size(kColours)]);
        set->setBorderColor(set->color().darker(130));
        set->append(barValues(h.counts[i]));
        added.append(set);
        sets_.push_back(set);
    }
    if (!added.isEmpty())
        series_->append(added);
    if (h.bins != drawn_.bins || h.first != drawn_.first || h.width != drawn_.width ||
        separator != drawnSeparator_ || sample().calibrated() != drawnCalibrated_ ||
        axisX_->titleText().isEmpty())
        drawAxes(h, separator);

    int top = 0;
    for (int b = 0; b < h.bins; ++b) {
        int stacked = 0;
        for (const std::vector<int>& counts : h.counts)
            stacked += counts[static_cast<std::size_t>(b)];
        top = std::max(top, stacked);
    }
    if (top != drawnTop_) {
        // A round tick interval for some five ticks, never below one record.
        const double interval = top <= 5 ? 1 : nextStep125(top / 5.0 - 1e-9);
        axisY_->setTickInterval(interval);
        axisY_->setRange(0, std::max(1.0, std::ceil(top / interval) * interval));
        drawnTop_ = top;
    }
    drawn_ = h;
    drawnSeparator_ = separator;
    drawnCalibrated_ = sample().calibrated();
}

void StatisticsPage::drawAxes(const Histogram& h, const QString& separator) {
    axisX_->setTitleText(sample().calibrated() ? QStringLiteral("Size [mm]")
                                               : QStringLiteral("Length [pixels]"));
    for (const QString& label : axisX_->categoriesLabels())
        axisX_->remove(label);
    // Bars stand at 0, 1, ... bins - 1; bin edges lie half-way between them. Some six edges are
    // labelled, every first, second, fifth, tenth ... one.
    const int bins = std::max(h.bins, 1);
    axisX_->setRange(-0.5, bins - 0.5);
    axisX_->setStartValue(-0.5 - 1e-6);
    if (h.bins == 0)
        return;
    int every = 1;
    while (h.bins / every > 6)
        every = static_cast<int>(nextStep125(every));
    for (int e = 0; e <= h.bins; e += every)
        axisX_->append(formatGeneral(h.edge(e), separator), e - 0.5);
}

void StatisticsPage::showWidthUsed(bool typedValid, bool typedInvalid, const QString& separator) {
    if (sample().empty()) {
        BinWidthUsed->setText(QStringLiteral("no records"));
        return;
    }
    const QString width = formatGeneral(drawn_.width, separator) + u' ' + unit();
    QString text;
    if (typedInvalid)
        text = QStringLiteral("not a width; automatic: ");
    else if (!typedValid)
        text = QStringLiteral("automatic: ");
    if (drawn_.widened)
        text += QStringLiteral("widened to ");
    BinWidthUsed->setText(text + width);
}

QString StatisticsPage::statisticsText() {
    redraw();
    return ::statisticsText(model_->summaries(), currentLocaleFacts().decimalSeparator);
}

void StatisticsPage::copyStatistics() {
    QGuiApplication::clipboard()->setText(statisticsText());
}

void StatisticsPage::saveChart() {
    if (!SaveChartDialog.Execute(window()))
        return;
    saveChartTo(SaveChartDialog.FileName);
}

void StatisticsPage::saveChartTo(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != u"png" && suffix != u"svg") {
        throw Error(QStringLiteral("Cannot save the chart as \"%1\": the name must end in .png or "
                                   ".svg")
                        .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
    }
    redraw();
    chartView();
    // A page on a tab not shown may never have been laid out: it is laid out now at the size of the
    // area its tab would fill.
    if (!isVisible()) {
        QWidget* hidden = this;
        while (hidden->parentWidget() && !hidden->parentWidget()->isVisible())
            hidden = hidden->parentWidget();
        if (QWidget* area = hidden->parentWidget(); area && !hidden->isWindow())
            hidden->resize(area->size());
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (suffix == u"png") {
        if (!chartView()->grab().save(&buffer, "PNG"))
            throw Error(QStringLiteral("Cannot make a PNG picture of the chart"));
    } else {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(Chart->size());
        svg.setViewBox(QRect(QPoint(0, 0), Chart->size()));
        svg.setTitle(QStringLiteral("Statistics"));
        QPainter painter(&svg);
        Chart->render(&painter);
        painter.end();
    }
    AtomicFile file(path);
    file.write(bytes);
    file.commit();
}

void StatisticsPage::contextMenuEvent(QContextMenuEvent* event) {
    if (ContextMenu->isEmpty())
        return;
    ContextMenu->popup(event->globalPos());
    event->accept();
}

void StatisticsPage::changeEvent(QEvent* event) {
    // Numbers are written with the locale's separator: written again when it may have changed.
    if (event->type() == QEvent::LocaleChange)
        scheduleRedraw();
    QWidget::changeEvent(event);
}
