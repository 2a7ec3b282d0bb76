// The Statistics page of the data window following a measurement of 100 000 records, on display:
// what a completed record, an undo, a record of a new replicate, a calibration and all records at
// once cost the page, with its repaint; the whole click beside it; and the sample's own part,
// followed, made afresh and switched to the other reading.
//
// Every timing Statistics/<Foo>/<case> has its floor Statistics/<Foo>_Floor/<case> beside it, run
// in the same process: a plain std::sort of a copy of the same 100 000 values (lengths in pixels,
// or sizes in millimetres where the page shows those), with the same counters for each timing.

#include <QLineEdit>
#include <QTabWidget>
#include <algorithm>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "app/forms.h"
#include "ausgabe/statistics_page.h"
#include "ausgabe/tform3.h"
#include "bench/bench_support.h"
#include "measurement/measurement.h"
#include "picture/tform1.h"
#include "statistics/size_sample.h"
#include "statistics/statistics_model.h"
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
    Form3->StatisticsData->recordsChanged();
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

// The values the page shows of records[0, count): sizes in millimetres when `calibrated`, else
// lengths in pixels.
std::vector<double> valuesOf(const std::vector<tanimal>& records, int count, bool calibrated) {
    std::vector<double> values;
    values.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const tanimal& r = records[static_cast<std::size_t>(i)];
        values.push_back(calibrated ? r.size : static_cast<double>(r.length));
    }
    return values;
}

// The floor: the values of the state after each timed change sorted, a copy each time, round
// after round, under the counters of the timings they stand beside. The first is the iteration's
// time.
void sortFloor(benchmark::State& state,
               const std::vector<std::pair<std::string, std::vector<double>>>& floors) {
    std::vector<std::vector<double>> times(floors.size());
    std::vector<double> copy;
    for (auto _ : state) {
        for (std::size_t f = 0; f < floors.size(); ++f) {
            copy = floors[f].second;
            times[f].push_back(timed([&] { std::sort(copy.begin(), copy.end()); }));
            benchmark::DoNotOptimize(copy.data());
        }
        state.SetIterationTime(times[0].back());
    }
    for (std::size_t f = 0; f < floors.size(); ++f)
        state.counters[floors[f].first] = median(times[f]) * 1e3;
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
double pageUpdate() {
    return timed([&] {
        Form3->StatisticsData->recordsChanged();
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
BackAndForth timeBackAndForth(benchmark::State& state, Forth&& forth, Back&& back) {
    std::vector<double> forths, backs;
    int i = 0;
    for (auto _ : state) {
        forth(i++);
        forths.push_back(pageUpdate());
        back();
        backs.push_back(pageUpdate());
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
            state,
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
            state,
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
            state, [&](int) { m.std = true; }, [&] { m.std = false; });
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
            state, [&](int) { m.number = 0; }, [&] { m.number = kRecords; });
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

// A calibration put in force and switched off on the sample alone: the sizes take the lengths'
// place and back, with no sort.
void sampleCalibration(benchmark::State& state) {
    const std::vector<tanimal> records = benchRecords(kRecords);
    SizeSample sample;
    sample.setRecords(records, kRecords, false);
    std::vector<double> on, off;
    for (auto _ : state) {
        on.push_back(timed([&] {
            sample.setRecords(records, kRecords, true);
            benchmark::DoNotOptimize(sample.summaries());
        }));
        off.push_back(timed([&] {
            sample.setRecords(records, kRecords, false);
            benchmark::DoNotOptimize(sample.summaries());
        }));
        state.SetIterationTime(on.back());
    }
    state.counters["on_ms"] = median(on) * 1e3;
    state.counters["off_ms"] = median(off) * 1e3;
    state.counters["sorted"] = sample.lastChange().sorted ? 1 : 0;
}

// The floors of the benchmarks above, by the values each shows after its changes.
void recordAndUndoFloor(benchmark::State& state) {
    std::vector<tanimal> records = benchRecords(kRecords);
    const std::vector<double> before = valuesOf(records, kRecords, false);
    records.push_back(extraRecord(0, QStringLiteral("R1")));
    sortFloor(state, {{"record_ms", valuesOf(records, kRecords + 1, false)}, {"undo_ms", before}});
}

void calibrationFloor(benchmark::State& state) {
    const std::vector<tanimal> records = benchRecords(kRecords);
    sortFloor(state, {{"on_ms", valuesOf(records, kRecords, true)},
                      {"off_ms", valuesOf(records, kRecords, false)}});
}

void newMeasurementFloor(benchmark::State& state) {
    // Emptied, the page shows nothing: its floor is the sort of the values it had.
    const std::vector<tanimal> records = benchRecords(kRecords);
    const std::vector<double> values = valuesOf(records, kRecords, false);
    sortFloor(state, {{"emptied_ms", values}, {"filled_ms", values}});
}

void wholeClickFloor(benchmark::State& state) {
    const std::vector<tanimal> records = benchRecords(kRecords);
    const std::vector<double> values = valuesOf(records, kRecords, false);
    sortFloor(state, {{"shown_ms", values}, {"hidden_ms", values}});
}

void sampleFloor(benchmark::State& state) {
    const std::vector<tanimal> records = benchRecords(kRecords);
    sortFloor(state, {{"sort_ms", valuesOf(records, kRecords, false)}});
}

void setPageRunLength(benchmark::internal::Benchmark* b) {
    b->Iterations(50)->ReportAggregatesOnly(true)->UseManualTime();
    b->Unit(benchmark::kMillisecond);
}

void setSampleRunLength(benchmark::internal::Benchmark* b) {
    b->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
}

// Statistics/<family>/<name> and its floor Statistics/<family>_Floor/<name>.
template <typename Timed, typename Floor, typename... Args>
void registerWithFloor(const std::string& family, const std::string& name, Timed timedCase,
                       Floor floorCase, Args... args) {
    setPageRunLength(benchmark::RegisterBenchmark(("Statistics/" + family + "/" + name).c_str(),
                                                  timedCase, args...));
    setPageRunLength(benchmark::RegisterBenchmark(
        ("Statistics/" + family + "_Floor/" + name).c_str(), floorCase));
}

}  // namespace

void registerStatisticsBenchmarks() {
    registerWithFloor("RecordAndUndo", "automatic_width", recordAndUndo, recordAndUndoFloor, "");
    registerWithFloor("RecordAndUndo", "most_bins", recordAndUndo, recordAndUndoFloor, "1");
    registerWithFloor("NewReplicate", "automatic_width", newReplicate, recordAndUndoFloor, "");
    registerWithFloor("NewReplicate", "most_bins", newReplicate, recordAndUndoFloor, "1");
    registerWithFloor("Calibration", "100000_records", calibration, calibrationFloor);
    registerWithFloor("NewMeasurement", "100000_records", newMeasurement, newMeasurementFloor);
    registerWithFloor("WholeClick", "100000_records", wholeClick, wholeClickFloor);
    setSampleRunLength(benchmark::RegisterBenchmark("Statistics/Sample/followed", sampleFollowed));
    setSampleRunLength(benchmark::RegisterBenchmark("Statistics/Sample_Floor/followed", sampleFloor)
                           ->UseManualTime());
    setSampleRunLength(benchmark::RegisterBenchmark("Statistics/Sample/afresh", sampleAfresh));
    setSampleRunLength(benchmark::RegisterBenchmark("Statistics/Sample_Floor/afresh", sampleFloor)
                           ->UseManualTime());
    setSampleRunLength(
        benchmark::RegisterBenchmark("Statistics/Sample/calibration", sampleCalibration)
            ->UseManualTime());
    setSampleRunLength(
        benchmark::RegisterBenchmark("Statistics/Sample_Floor/calibration", calibrationFloor)
            ->UseManualTime());
}
