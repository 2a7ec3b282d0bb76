// One click in series mode, with the drawing and the repaint of the region it asks for, on small
// and huge displayed pictures; and the first click after "Full Size". Each beside its floor, the
// fill of the image window with the picture it shows, timed after it.

#include <QPoint>
#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "app/forms.h"
#include "bench/bench_support.h"
#include "bench/fill_floor.h"
#include "image/tform2.h"
#include "measurement/measurement.h"
#include "picture/tform1.h"
#include "support/program_session.h"

namespace {

// Each round starts a new series, so the table stays at the size a user's table has.
constexpr int kRounds = 4;
constexpr int kClicksPerRound = 200;

// Pairs of clicks inside the part of the picture the image window shows, the same sequence on
// every picture: a start, then an end about 200 pixels away.
QPoint clickPoint(int pair, bool start) {
    const QPoint begin(60 + (pair * 137) % 700, 60 + (pair * 89) % 450);
    return start ? begin : begin + QPoint(180, 95);
}

// Whether the next click in series mode starts a pair (and draws its cross-hair only) rather
// than ending one (line, number, record, table row).
bool nextClickStartsPair() {
    return theMeasurement().mklick == 1;
}

void toggleFullSize() {
    Form1->Scale();
    ProgramSession::settle();
}

struct ClickTimes {
    PairedTimes starts;  // a pair's first click: its cross-hair
    PairedTimes ends;    // the second: cross-hair, line, number, record, table row
};

// The floor of a click: the fill of the image window with what it shows, in the same loop.
double windowFloor() {
    static QImage window;
    const FillWindow shown = shownWindow();
    return timed([&] { benchmark::DoNotOptimize(fillWindow(shown, window)); });
}

// `count` clicks in series mode on the picture on display, timed one by one, after two untimed
// ones: the steady state, in which the displayed picture already holds marks of its own.
void timeSeriesClicks(int count, ClickTimes& times) {
    Form1->Seriesmeasurment();
    ProgramSession::settle();
    int pair = 0;
    for (int i = 0; i < count + 2; ++i) {
        const bool start = nextClickStartsPair();
        if (start)
            ++pair;
        const QPoint at = clickPoint(pair, start);
        const double seconds = timed([&] { clickAndRepaint(at); });
        if (i >= 2)
            (start ? times.starts : times.ends).add(seconds, windowFloor());
    }
}

// "<name>_start_...", "<name>_end_..." and per click, the mean of the two: "<name>_ms",
// "<name>_floor_ms", "<name>_x_floor".
void reportClicks(benchmark::State& state, const std::string& name, const ClickTimes& times) {
    times.starts.publish(state, name + "_start");
    times.ends.publish(state, name + "_end");
    const double click = (median(times.starts.times) + median(times.ends.times)) / 2;
    const double floor = (median(times.starts.floors) + median(times.ends.floors)) / 2;
    state.counters[name + "_ms"] = click * 1e3;
    state.counters[name + "_floor_ms"] = floor * 1e3;
    state.counters[name + "_x_floor"] = click / floor;
}

// Clicks on the 1024 x 768 picture in the full-size view, on the 139 Mpx one in the full-size
// view and in the reduced view, round after round in turn: other work on the machine comes and
// goes within seconds, and only clicks timed in alternation compare the pictures fairly.
void seriesClicks(benchmark::State& state) {
    try {
        const ScanInput& small = scanInput("1024x768");
        const ScanInput& huge = scanInput("A4_1200dpi_9921x14031");
        ClickTimes smallFull, hugeFull, hugeReduced;
        for (auto _ : state) {
            for (int round = 0; round < kRounds; ++round) {
                programWith(small);
                toggleFullSize();
                timeSeriesClicks(kClicksPerRound, smallFull);
                programWith(huge);
                toggleFullSize();
                timeSeriesClicks(kClicksPerRound, hugeFull);
                toggleFullSize();
                timeSeriesClicks(kClicksPerRound, hugeReduced);
            }
        }
        program().expectNoMessages("a click");
        reportClicks(state, "small_full", smallFull);
        reportClicks(state, "huge_full", hugeFull);
        reportClicks(state, "huge_reduced", hugeReduced);
        state.counters["huge_full_vs_small_full"] =
            state.counters["huge_full_ms"] / state.counters["small_full_ms"];
        state.counters["huge_reduced_vs_small_full"] =
            state.counters["huge_reduced_ms"] / state.counters["small_full_ms"];
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// The first mark on the full-size picture just shown, which until then shares its pixels with
// the full-size bitmap.
void firstClickAfterFullSize(benchmark::State& state, const ScanInput* input) {
    try {
        ProgramSession& session = programWith(*input);
        Form1->Seriesmeasurment();
        int pair = 0;
        PairedTimes times;
        for (auto _ : state) {
            toggleFullSize();
            const bool start = nextClickStartsPair();
            const QPoint at = clickPoint(start ? ++pair : pair, start);
            const double seconds = timed([&] { clickAndRepaint(at); });
            times.add(seconds, windowFloor());
            state.SetIterationTime(seconds);
            toggleFullSize();
        }
        times.publish(state, "");
        session.expectNoMessages("a click");
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

}  // namespace

void registerClickBenchmarks() {
    benchmark::RegisterBenchmark("Click/Series/Alternating", seriesClicks)
        ->Iterations(1)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMillisecond);
    const ScanInput& small = scanInput("1024x768");
    const ScanInput& huge = scanInput("A4_1200dpi_9921x14031");
    for (const ScanInput* input : {&small, &huge}) {
        setRunLength(
            benchmark::RegisterBenchmark(benchName("Click/FirstAfterFullSize", *input).c_str(),
                                         firstClickAfterFullSize, input)
                ->UseManualTime());
    }
}
