// The data window's Statistics page: it follows clicks, undo, redo and a new measurement, puts its
// table on the clipboard, and saves its chart as PNG and SVG.

#include <QBarSet>
#include <QCategoryAxis>
#include <QChartView>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStackedBarSeries>
#include <QSvgRenderer>
#include <QTableView>
#include <QTest>
#include <vector>

#include "ausgabe/statistics_page.h"
#include "platform/locale_facts.h"
#include "statistics/statistics_model.h"
#include "tests/gui/app_fixture.h"
#include "tests/support/records.h"

namespace {

// The rows of a page's table as it shows them, each as its seven texts.
std::vector<QStringList> tableOf(const StatisticsPage& page) {
    std::vector<QStringList> rows;
    const QAbstractItemModel* t = page.Table->model();
    for (int r = 0; r < t->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < t->columnCount(); ++c)
            row << t->index(r, c).data().toString();
        rows.push_back(row);
    }
    return rows;
}

// The stacked bar sets a page's chart draws: their labels and counts.
std::vector<std::pair<QString, std::vector<int>>> barsOf(StatisticsPage& page) {
    std::vector<std::pair<QString, std::vector<int>>> out;
    const auto* series = qobject_cast<QStackedBarSeries*>(page.chartView()->chart()->series()[0]);
    for (const QBarSet* set : series->barSets()) {
        std::vector<int> counts;
        for (int i = 0; i < set->count(); ++i)
            counts.push_back(static_cast<int>(set->at(i)));
        out.emplace_back(set->label(), counts);
    }
    return out;
}

class Statistics : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        Form1->Seriesmeasurment();
        theMeasurement().mklick = 1;  // the next click starts a pair
    }

    static StatisticsPage* page() { return Form3->Statistics; }
    static std::vector<QStringList> table() { return tableOf(*page()); }
    static std::vector<std::pair<QString, std::vector<int>>> bars() { return barsOf(*page()); }

    static QString header(int column) {
        return page()->Table->model()->headerData(column, Qt::Horizontal).toString();
    }

    // R1: 120 and 87 pixels; R2: 99.
    void twoReplicates() {
        series({120, 87});
        Form3->setReplicateText(QStringLiteral("R2"));
        series({99});
    }
};

// Worked out by hand. R1: mean 103.5, SD 33 / sqrt(2) = 23.33. All of 87, 99, 120: mean 102,
// squared deviations 225 + 9 + 324 = 558, SD sqrt(279) = 16.70.
const std::vector<QStringList> kTwoReplicates = {
    {"R1", "2", "103.5", "23.33", "103.5", "87", "120"},
    {"R2", "1", "99", "", "99", "99", "99"},
    {"All", "3", "102", "16.7", "99", "87", "120"}};
const std::vector<QStringList> kR1Only = {{"R1", "2", "103.5", "23.33", "103.5", "87", "120"},
                                          {"All", "2", "103.5", "23.33", "103.5", "87", "120"}};

TEST_F(Statistics, AThirdPageBesideTheOthers) {
    EXPECT_EQ(Form3->size(), QSize(495, 770));
    EXPECT_EQ(Form3->PageControl1->geometry(), QRect(9, 49, 457, 703));
    EXPECT_EQ(Form3->PageControl1->tabText(2), "Statistics");
    EXPECT_TRUE(Form3->TabSheet3->isAncestorOf(page()));
    // Empty before any record: an empty chart, no rows, the header.
    settle();
    EXPECT_TRUE(table().empty());
    EXPECT_TRUE(bars().empty());
    EXPECT_EQ(page()->BinWidthUsed->text(), "no records");
    EXPECT_EQ(header(0), "Replicate");
    EXPECT_EQ(header(6), "Max");
}

// The chart is made when the page is first shown, with what the page followed until then: a
// session that never looks at it does not hold Qt Charts' graphics view.
TEST_F(Statistics, TheChartIsMadeWhenThePageIsFirstShown) {
    ASSERT_NE(Form3->PageControl1->currentIndex(), 2);
    twoReplicates();
    settle();
    EXPECT_FALSE(page()->chartMade());
    EXPECT_EQ(Form3->findChild<QChartView*>(), nullptr);
    EXPECT_EQ(table(), kTwoReplicates);  // the table follows all along
    // A change still on its way when the page is shown is drawn too.
    Form3->setReplicateText(QStringLiteral("R3"));
    series({61});
    Form3->PageControl1->setCurrentIndex(2);
    EXPECT_TRUE(page()->chartMade());
    settle();
    // 61, 87, 99, 120: quartiles 80.5 and 104.25, 2 x 23.75 / cbrt(4) = 29.9, so 20 pixels;
    // bins 60, 80, 100 and 120.
    EXPECT_EQ(bars(), (std::vector<std::pair<QString, std::vector<int>>>{
                          {"R1", {0, 1, 0, 1}}, {"R2", {0, 1, 0, 0}}, {"R3", {1, 0, 0, 0}}}));
    const auto axes = page()->chartView()->chart()->axes(Qt::Horizontal);
    ASSERT_EQ(axes.size(), 1);
    EXPECT_EQ(axes[0]->titleText(), "Length [pixels]");
    // Made once: later changes go to the same chart.
    QChartView* made = page()->chartView();
    Form1->undoClick();
    settle();
    EXPECT_EQ(page()->chartView(), made);
    EXPECT_EQ(bars(), (std::vector<std::pair<QString, std::vector<int>>>{{"R1", {1, 0, 1}},
                                                                         {"R2", {1, 0, 0}}}));
}

TEST_F(Statistics, FollowsClicksUndoRedoAndANewMeasurement) {
    twoReplicates();
    settle();
    EXPECT_EQ(table(), kTwoReplicates);
    // Automatic width: quartiles 93 and 109.5, 2 x 16.5 / cbrt(3) = 22.9, so 20 pixels; bins
    // 80, 100 and 120.
    EXPECT_EQ(page()->histogram().width, 20);
    EXPECT_EQ(page()->histogram().first, 4);
    EXPECT_EQ(bars(), (std::vector<std::pair<QString, std::vector<int>>>{{"R1", {1, 0, 1}},
                                                                         {"R2", {1, 0, 0}}}));
    EXPECT_EQ(page()->BinWidthUsed->text(), "automatic: 20 pixels");

    // Undo the click that completed R2's record: R2 goes.
    Form1->undoClick();
    settle();
    EXPECT_EQ(table(), kR1Only);
    ASSERT_EQ(bars().size(), 1u);
    EXPECT_EQ(bars()[0].first, "R1");

    Form1->redoClick();
    settle();
    EXPECT_EQ(table(), kTwoReplicates);

    // R2's pair taken back, and one of R3 measured instead: R1's bars stay, R3's come after them.
    Form1->undoClick();
    Form1->undoClick();
    Form3->setReplicateText(QStringLiteral("R3"));
    series({61});
    settle();
    EXPECT_EQ(table()[1], (QStringList{"R3", "1", "61", "", "61", "61", "61"}));
    // 61, 87, 120: quartiles 74 and 103.5, 2 x 29.5 / cbrt(3) = 40.9, so 50; bins 50 and 100.
    EXPECT_EQ(bars(),
              (std::vector<std::pair<QString, std::vector<int>>>{{"R1", {1, 1}}, {"R3", {1, 0}}}));

    // A new measurement has no records: an empty chart, not an error.
    Form1->Seriesmeasurment();
    settle();
    EXPECT_TRUE(table().empty());
    EXPECT_TRUE(bars().empty());
    EXPECT_EQ(page()->histogram().bins, 0);
    EXPECT_TRUE(messages.errors.empty());
}

TEST_F(Statistics, UpToDateAtTheNextTurnOfTheEventLoopOnceForManyChanges) {
    twoReplicates();
    settle();
    const int before = page()->redraws();
    // Three undos before the event loop runs: one redraw, at its next turn.
    Form1->undoClick();
    Form1->undoClick();
    Form1->undoClick();
    EXPECT_EQ(table(), kTwoReplicates);
    QCoreApplication::processEvents();
    EXPECT_EQ(page()->redraws(), before + 1);
    // 120 alone is left.
    EXPECT_EQ(table(), (std::vector<QStringList>{{"R1", "1", "120", "", "120", "120", "120"},
                                                 {"All", "1", "120", "", "120", "120", "120"}}));
    settle();
    EXPECT_EQ(page()->redraws(), before + 1);
}

TEST_F(Statistics, MillimetresWhileACalibrationIsInForce) {
    theMeasurement().std = true;
    theMeasurement().standard.length = 12;
    // 50 px: 4.17 mm; 30 px: 2.5 mm.
    series({50, 30});
    settle();
    EXPECT_EQ(table(),
              (std::vector<QStringList>{{"R1", "2", "3.34", "1.18", "3.34", "2.5", "4.17"},
                                        {"All", "2", "3.34", "1.18", "3.34", "2.5", "4.17"}}));
    auto* series = qobject_cast<QStackedBarSeries*>(page()->chartView()->chart()->series()[0]);
    const auto axes = page()->chartView()->chart()->axes(Qt::Horizontal, series);
    ASSERT_EQ(axes.size(), 1);
    EXPECT_EQ(axes[0]->titleText(), "Size [mm]");
    // The two values are one IQR apart: 2 x 0.835 / cbrt(2) = 1.33, so 1 mm; bins 2 to 4.
    EXPECT_EQ(page()->histogram().width, 1);
    EXPECT_EQ(page()->histogram().first, 2);
    EXPECT_EQ(bars(), (std::vector<std::pair<QString, std::vector<int>>>{{"R1", {1, 0, 1}}}));
}

TEST_F(Statistics, ATypedBinWidth) {
    twoReplicates();
    page()->BinWidth->setText(QStringLiteral("10"));
    settle();
    EXPECT_EQ(page()->histogram().width, 10);
    // 80 .. 120 in bins of 10.
    EXPECT_EQ(bars(), (std::vector<std::pair<QString, std::vector<int>>>{{"R1", {1, 0, 0, 0, 1}},
                                                                         {"R2", {0, 1, 0, 0, 0}}}));
    EXPECT_EQ(page()->BinWidthUsed->text(), "10 pixels");
    // One more record of R1 in the same bins: one bar grows.
    Form3->setReplicateText(QStringLiteral("R1"));
    series({100});
    settle();
    EXPECT_EQ(bars(), (std::vector<std::pair<QString, std::vector<int>>>{{"R1", {1, 0, 1, 0, 1}},
                                                                         {"R2", {0, 1, 0, 0, 0}}}));
    // And taken back.
    Form1->undoClick();
    settle();
    EXPECT_EQ(bars(), (std::vector<std::pair<QString, std::vector<int>>>{{"R1", {1, 0, 0, 0, 1}},
                                                                         {"R2", {0, 1, 0, 0, 0}}}));
    // Too fine for the bars there is room for: merged into round wider bins.
    page()->BinWidth->setText(QStringLiteral("0.1"));
    settle();
    EXPECT_EQ(page()->histogram().width, 0.5);  // 67 bins; at 0.2, 166
    EXPECT_EQ(page()->BinWidthUsed->text(), "widened to 0.5 pixels");
    page()->BinWidth->setText(QStringLiteral("wide"));
    settle();
    EXPECT_EQ(page()->histogram().width, 20);
    EXPECT_EQ(page()->BinWidthUsed->text(), "not a width; automatic: 20 pixels");
}

TEST_F(Statistics, CopyStatisticsPutsTheTableOnTheClipboard) {
    twoReplicates();
    QGuiApplication::clipboard()->clear();
    const QString expected = QStringLiteral(
        "Replicate\tn\tMean\tSD\tMedian\tMin\tMax\n"
        "R1\t2\t103.5\t23.33\t103.5\t87\t120\n"
        "R2\t1\t99\t\t99\t99\t99\n"
        "All\t3\t102\t16.7\t99\t87\t120\n");
    // Straight after the clicks, before the page has redrawn.
    Form1->CopyStatistics->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);

    // By its keys, from the data window, with the decimal comma of a German locale.
    QGuiApplication::clipboard()->clear();
    setLocaleFacts(LocaleFacts{QStringLiteral(","), QStringLiteral("dd.MM.yyyy")});
    activate(Form3);
    QTest::keyClick(Form3, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QString comma = expected;
    comma.replace(u'.', u',');
    EXPECT_EQ(QGuiApplication::clipboard()->text(), comma);
}

TEST_F(Statistics, TheContextMenuHoldsTheCommands) {
    twoReplicates();
    Form3->PageControl1->setCurrentIndex(2);
    activate(Form3);
    settle();
    const QList<QAction*> actions = page()->ContextMenu->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0], Form1->CopyStatistics);
    EXPECT_EQ(actions[1], Form1->SaveChart);
    // A right click on the chart reaches the page.
    QWidget* viewport = page()->chartView()->viewport();
    const QPoint at(50, 50);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &event);
    EXPECT_TRUE(page()->ContextMenu->isVisible());
    page()->ContextMenu->hide();
}

TEST_F(Statistics, SaveChartWritesPngAndSvg) {
    twoReplicates();
    Form3->PageControl1->setCurrentIndex(2);
    settle();
    const QSize shown = page()->chartView()->size();

    dialogs.answer(path(QStringLiteral("chart.png")));
    Form1->SaveChart->trigger();
    const QImage png(path(QStringLiteral("chart.png")), "PNG");
    ASSERT_FALSE(png.isNull());
    EXPECT_EQ(png.size(), shown * page()->chartView()->devicePixelRatio());

    dialogs.answer(path(QStringLiteral("chart.SVG")));
    Form1->SaveChart->trigger();
    QFile file(path(QStringLiteral("chart.SVG")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray svg = file.readAll();
    EXPECT_TRUE(svg.contains("<svg")) << svg.left(200).toStdString();
    EXPECT_TRUE(svg.contains("Length [pixels]"));
    QSvgRenderer renderer(svg);
    ASSERT_TRUE(renderer.isValid());
    EXPECT_EQ(renderer.viewBox(), QRect(QPoint(0, 0), shown));
    EXPECT_TRUE(messages.errors.empty());
    // The dialog opens with the path last chosen in it.
    EXPECT_EQ(dialogs.savedWith.back(), path(QStringLiteral("chart.png")));
}

TEST_F(Statistics, SaveChartFromAnotherPage) {
    // The page has never been shown, nor laid out.
    twoReplicates();
    dialogs.answer(path(QStringLiteral("chart.png")));
    Form1->SaveChart->trigger();
    const QImage png(path(QStringLiteral("chart.png")), "PNG");
    ASSERT_FALSE(png.isNull());
    EXPECT_EQ(Form3->PageControl1->currentIndex(), 0);
    // As big as it is on its tab.
    Form3->PageControl1->setCurrentIndex(2);
    settle();
    EXPECT_EQ(png.size(), page()->chartView()->size() * page()->chartView()->devicePixelRatio());
}

TEST_F(Statistics, SaveChartRefusesOtherNames) {
    twoReplicates();
    for (const char* name : {"chart.jpg", "chart"}) {
        messages.errors.clear();
        dialogs.answer(path(QString::fromLatin1(name)));
        Form1->SaveChart->trigger();
        ASSERT_EQ(messages.errors.size(), 1u) << name;
        EXPECT_EQ(
            messages.errors[0],
            QStringLiteral("Cannot save the chart as \"%1\": the name must end in .png or .svg.")
                .arg(path(QString::fromLatin1(name))));
        EXPECT_FALSE(QFile::exists(path(QString::fromLatin1(name)))) << name;
    }
    // Cancelled: nothing written, nothing said.
    messages.errors.clear();
    dialogs.answer(std::nullopt);
    Form1->SaveChart->trigger();
    EXPECT_TRUE(messages.errors.empty());
}

// The page shows its model and nothing else: the model handed other records than the
// measurement's shows those, until the measurement changes and its owner hands its own again.
TEST_F(Statistics, ThePageShowsItsModelNotTheMeasurement) {
    twoReplicates();
    settle();
    ASSERT_EQ(table(), kTwoReplicates);
    const std::vector<tanimal> other{record(QStringLiteral("X7"), 40, 0),
                                     record(QStringLiteral("X7"), 44, 0)};
    Form3->StatisticsData->setRecords(other, 2, false);
    settle();
    // 40 and 44: mean 42, SD sqrt(8) = 2.83; quartiles 41 and 43, 2 x 2 / cbrt(2) = 3.17, so
    // 5 pixels: both in the bin from 40.
    EXPECT_EQ(table(), (std::vector<QStringList>{{"X7", "2", "42", "2.83", "42", "40", "44"},
                                                 {"All", "2", "42", "2.83", "42", "40", "44"}}));
    EXPECT_EQ(bars(), (std::vector<std::pair<QString, std::vector<int>>>{{"X7", {2}}}));
    EXPECT_EQ(theMeasurement().number, 3);
    // A new record of the measurement: its owner hands over all its records again. R1: 120, 87,
    // 100, mean 102.33, squared deviations 312.11 + 235.11 + 5.44 = 552.67, SD sqrt(276.33).
    Form3->setReplicateText(QStringLiteral("R1"));
    series({100});
    settle();
    EXPECT_EQ(table()[0], (QStringList{"R1", "3", "102.33", "16.62", "100", "87", "120"}));
    EXPECT_EQ(table().back()[1], "4");
}

// Without any program around it, a page and its model alone.
TEST(StatisticsPageAlone, ShowsWhatItsModelIsHanded) {
    setLocaleFacts(LocaleFacts{});
    StatisticsModel model;
    StatisticsPage page(&model);
    EXPECT_EQ(page.Table->model(), &model);
    model.setRecords({record(QStringLiteral("R1"), 120, 0), record(QStringLiteral("R1"), 87, 0),
                      record(QStringLiteral("R2"), 99, 0)},
                     3, false);
    QCoreApplication::processEvents();
    EXPECT_EQ(tableOf(page), kTwoReplicates);
    EXPECT_EQ(barsOf(page), (std::vector<std::pair<QString, std::vector<int>>>{{"R1", {1, 0, 1}},
                                                                               {"R2", {1, 0, 0}}}));
    EXPECT_EQ(page.BinWidthUsed->text(), "automatic: 20 pixels");
}

// A typed width the records cannot be drawn at is refused with the note of a text that is no
// width: below the least 1-2-5 step (this one was drawn as one bar from NaN to infinity), or,
// for a single record, bins a hundred million billion widths from 0.
TEST_F(Statistics, AWidthThatCannotBeDrawnIsNoWidth) {
    twoReplicates();
    page()->BinWidth->setText(QStringLiteral("0.") + QString(320, u'0') + u'1');
    settle();
    EXPECT_EQ(page()->BinWidthUsed->text(), "not a width; automatic: 20 pixels");
    EXPECT_EQ(page()->histogram().width, 20);
    EXPECT_EQ(bars(), (std::vector<std::pair<QString, std::vector<int>>>{{"R1", {1, 0, 1}},
                                                                         {"R2", {1, 0, 0}}}));
    // The largest power of ten a double holds: one bar from 0 to it.
    page()->BinWidth->setText(u'1' + QString(308, u'0'));
    settle();
    EXPECT_EQ(page()->BinWidthUsed->text(), "1E308 pixels");
    EXPECT_EQ(bars(),
              (std::vector<std::pair<QString, std::vector<int>>>{{"R1", {2}}, {"R2", {1}}}));

    Form1->Seriesmeasurment();
    theMeasurement().mklick = 1;
    series({120});
    page()->BinWidth->setText(QStringLiteral("0.000000000000001"));
    settle();
    EXPECT_EQ(page()->BinWidthUsed->text(), "not a width; automatic: 1 pixels");
    EXPECT_EQ(page()->histogram().first, 120);
    EXPECT_TRUE(messages.errors.empty());
}

// Run by CTest under LC_ALL=de_DE.UTF-8 (german_locale.statistics). The fixture put a full stop
// in force; the system's news that its settings changed brings its comma into the table, the
// bin width note and the axis.
TEST_F(Statistics, FollowsTheSystemsDecimalSeparatorWhenItChanges) {
    if (qgetenv("LC_ALL") != "de_DE.UTF-8")
        GTEST_SKIP() << "runs under LC_ALL=de_DE.UTF-8";
    const auto axisLabels = [] {
        auto* axis = qobject_cast<QCategoryAxis*>(
            page()->chartView()->chart()->axes(Qt::Horizontal).value(0));
        return axis ? axis->categoriesLabels() : QStringList();
    };
    twoReplicates();
    // 87 to 120 in bins of 2.5 from 85: 15 bins, every fifth edge labelled, 85, 97.5, 110, 122.5.
    page()->BinWidth->setText(QStringLiteral("2.5"));
    settle();
    ASSERT_EQ(table(), kTwoReplicates);
    ASSERT_EQ(page()->BinWidthUsed->text(), "2.5 pixels");
    ASSERT_EQ(axisLabels(), (QStringList{"85", "97.5", "110", "122.5"}));

    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(qApp, &change);
    settle();
    std::vector<QStringList> comma = kTwoReplicates;
    for (QStringList& row : comma)
        row.replaceInStrings(QStringLiteral("."), QStringLiteral(","));
    EXPECT_EQ(table(), comma);
    EXPECT_EQ(page()->BinWidthUsed->text(), "2,5 pixels");
    EXPECT_EQ(axisLabels(), (QStringList{"85", "97,5", "110", "122,5"}));
}

}  // namespace
