// The Statistics page of the data window following a measurement of 100 000 records, on display:
// what a completed record, an undo, a record of a new replicate and a calibration cost the page,
// with its repaint; the whole click beside it; and the sample's own part against sorting afresh.

#include <QLineEdit>
#include <QTabWidget>
#include <algorithm>
#include <exception>
#include <vector>

#include "app/forms.h"
#include "ausgabe/statistics_page.h"
#include "ausgabe/tform3.h"
#include "bench/bench_support.h"
#include "measurement/measurement.h"
#include "picture/tform1.h"
#include "statistics/size_sample.h"
#include "support/program_session.h"

namespace {

constexpr int kRecords = 100'000;

StatisticsPage& page() {
    return *Form3->Statistics;
}

// The program with a series measurement of kRecords records (13 replicates, 120 to 819 pixels,
// sizes at 24 px/mm), the Statistics page on display and drawn.
Measurement& measurementOnThePage(bool calibrated) {
    program();
    Form1->Seriesmeasurment();
    Measurement& m = theMeasurement();
    m.animals = benchRecords(kRecords);
    m.number = kRecords;
    m.mklick = 1;
    m.std = calibrated;
    m.standard.length = 24;
    Form3->setTableRowCount(kRecords + 1);
    Form3->show();
    Form3->PageControl1->setCurrentIndex(2);
    page().BinWidth->clear();
    Form3->measurementChanged(m);
    ProgramSession::settle();
    return m;
}

// The other benchmarks expect a new, empty measurement and the first page.
void leaveTheMeasurement() {
    Form1->Seriesmeasurment();
    theMeasurement().animals.resize(1);
    theMeasurement().std = false;
    page().BinWidth->clear();
    Form3->setTableRowCount(2);
    Form3->PageControl1->setCurrentIndex(0);
    ProgramSession::settle();
}

tanimal extraRecord(int i, const QString& rep) {
    tanimal r;
    r.number = 1;
    r.length = 120 + (i * 97) % 700;
    r.size = static_cast<double>((r.length * 100 + 12) / 24) / 100;
    r.rep = rep;
    return r;
}

// The page told of the change and left to redraw and repaint: the time until the event loop is
// idle again.
double pageUpdate(const Measurement& m) {
    return timed([&] {
        Form3->measurementChanged(m);
        ProgramSession::settle();
    });
}

// The page's update after `forth` and after `back`, round after round, each a change of `m`; the
// iteration's time is the first. Medians of each, in milliseconds.
struct BackAndForth {
    double forthMs = 0;
    double backMs = 0;
};
template <typename Forth, typename Back>
BackAndForth timeBackAndForth(benchmark::State& state, Measurement& m, Forth&& forth, Back&& back) {
    std::vector<double> forths, backs;
    int i = 0;
    for (auto _ : state) {
        forth(i++);
        forths.push_back(pageUpdate(m));
        back();
        backs.push_back(pageUpdate(m));
        state.SetIterationTime(forths.back());
    }
    return {median(forths) * 1e3, median(backs) * 1e3};
}

// A record completed and taken back again, round after round, as the page sees a click and its
// undo. `binWidth` empty: automatic (20 px: 35 bins); "1": 700 bins asked for, merged into 70.
void recordAndUndo(benchmark::State& state, const char* binWidth) {
    try {
        Measurement& m = measurementOnThePage(false);
        page().BinWidth->setText(QString::fromLatin1(binWidth));
        ProgramSession::settle();
        const BackAndForth t = timeBackAndForth(
            state, m,
            [&](int i) {
                m.animals.push_back(extraRecord(i, QStringLiteral("R%1").arg(1 + i % 13)));
                ++m.number;
            },
            [&] {
                m.animals.pop_back();
                --m.number;
            });
        state.counters["records"] = kRecords;
        state.counters["bins"] = page().histogram().bins;
        state.counters["replicates"] = static_cast<double>(page().sample().labels().size());
        state.counters["record_ms"] = t.forthMs;
        state.counters["undo_ms"] = t.backMs;
        leaveTheMeasurement();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// A record of a 14th replicate and its undo: new bar sets for every replicate, the chart's
// largest redraw; at automatic width and at the most bins.
void newReplicate(benchmark::State& state, const char* binWidth) {
    try {
        Measurement& m = measurementOnThePage(false);
        page().BinWidth->setText(QString::fromLatin1(binWidth));
        ProgramSession::settle();
        const BackAndForth t = timeBackAndForth(
            state, m,
            [&](int i) {
                m.animals.push_back(extraRecord(i, QStringLiteral("X7")));
                ++m.number;
            },
            [&] {
                m.animals.pop_back();
                --m.number;
            });
        state.counters["bins"] = page().histogram().bins;
        state.counters["record_ms"] = t.forthMs;
        state.counters["undo_ms"] = t.backMs;
        leaveTheMeasurement();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// A calibration put in force and switched off: every value changes, the sample is sorted afresh.
void calibration(benchmark::State& state) {
    try {
        Measurement& m = measurementOnThePage(false);
        const BackAndForth t = timeBackAndForth(
            state, m, [&](int) { m.std = true; }, [&] { m.std = false; });
        state.counters["on_ms"] = t.forthMs;
        state.counters["off_ms"] = t.backMs;
        leaveTheMeasurement();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// "Series Measurement" with 100 000 records on the page: none left; and back, all of them new.
void newMeasurement(benchmark::State& state) {
    try {
        Measurement& m = measurementOnThePage(false);
        const BackAndForth t = timeBackAndForth(
            state, m, [&](int) { m.number = 0; }, [&] { m.number = kRecords; });
        state.counters["emptied_ms"] = t.forthMs;
        state.counters["filled_ms"] = t.backMs;
        leaveTheMeasurement();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// The whole click that completes a record, with the data window's repaint, the Statistics page
// on display and, in turn, the Measurements page: the difference is what the page adds.
void wholeClick(benchmark::State& state) {
    try {
        measurementOnThePage(false);
        std::vector<double> shown, hidden;
        int round = 0;
        for (auto _ : state) {
            for (int tab : {2, 0}) {
                Form3->PageControl1->setCurrentIndex(tab);
                ProgramSession::settle();
                const QPoint start(60 + (round * 37) % 600, 60 + (round * 23) % 400);
                ++round;
                clickAndRepaint(start);
                const double t = timed([&] { clickAndRepaint(start + QPoint(150, 80)); });
                (tab == 2 ? shown : hidden).push_back(t);
            }
            state.SetIterationTime(shown.back());
        }
        program().expectNoMessages("a click with the Statistics page on display");
        state.counters["shown_ms"] = median(shown) * 1e3;
        state.counters["hidden_ms"] = median(hidden) * 1e3;
        leaveTheMeasurement();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// The sample alone, a record appended: followed from the one before, and made afresh (what a
// page that sorted on every change would pay).
void sampleFollowed(benchmark::State& state) {
    std::vector<tanimal> records = benchRecords(kRecords);
    SizeSample sample;
    sample.setRecords(records, kRecords, false);
    int i = 0;
    for (auto _ : state) {
        records.push_back(extraRecord(i++, QStringLiteral("R3")));
        sample.setRecords(records, static_cast<int>(records.size()), false);
        benchmark::DoNotOptimize(sample.summaries());
        records.pop_back();
        sample.setRecords(records, static_cast<int>(records.size()), false);
    }
}

void sampleAfresh(benchmark::State& state) {
    const std::vector<tanimal> records = benchRecords(kRecords);
    for (auto _ : state) {
        SizeSample sample;
        sample.setRecords(records, kRecords, false);
        benchmark::DoNotOptimize(sample.summaries());
    }
}

void setPageRunLength(benchmark::internal::Benchmark* b) {
    b->Iterations(50)->ReportAggregatesOnly(true)->UseManualTime();
    b->Unit(benchmark::kMillisecond);
}

}  // namespace

void registerStatisticsBenchmarks() {
    setPageRunLength(benchmark::RegisterBenchmark("Statistics/RecordAndUndo/automatic_width",
                                                  recordAndUndo, ""));
    setPageRunLength(
        benchmark::RegisterBenchmark("Statistics/RecordAndUndo/most_bins", recordAndUndo, "1"));
    setPageRunLength(
        benchmark::RegisterBenchmark("Statistics/NewReplicate/automatic_width", newReplicate, ""));
    setPageRunLength(
        benchmark::RegisterBenchmark("Statistics/NewReplicate/most_bins", newReplicate, "1"));
    setPageRunLength(
        benchmark::RegisterBenchmark("Statistics/Calibration/100000_records", calibration));
    setPageRunLength(
        benchmark::RegisterBenchmark("Statistics/NewMeasurement/100000_records", newMeasurement));
    setPageRunLength(
        benchmark::RegisterBenchmark("Statistics/WholeClick/100000_records", wholeClick));
    benchmark::RegisterBenchmark("Statistics/Sample/followed", sampleFollowed)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Statistics/Sample/afresh", sampleAfresh)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMillisecond);
}
