// One click in series mode, with the drawing and the repaint of the region it asks for, on small
// and huge displayed pictures; and the first click after "Full Size".

#include <QPoint>
#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "app/forms.h"
#include "bench/bench_support.h"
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
    std::vector<double> starts;  // a pair's first click: its cross-hair
    std::vector<double> ends;    // the second: cross-hair, line, number, record, table row
};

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
            (start ? times.starts : times.ends).push_back(seconds);
    }
}

void reportClicks(benchmark::State& state, const char* name, const ClickTimes& times) {
    const std::string prefix(name);
    const double start = median(times.starts) * 1e3;
    const double end = median(times.ends) * 1e3;
    state.counters[prefix + "_start_p50_ms"] = start;
    state.counters[prefix + "_end_p50_ms"] = end;
    state.counters[prefix + "_p50_ms"] = (start + end) / 2;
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
            state.counters["huge_full_p50_ms"] / state.counters["small_full_p50_ms"];
        state.counters["huge_reduced_vs_small_full"] =
            state.counters["huge_reduced_p50_ms"] / state.counters["small_full_p50_ms"];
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
        for (auto _ : state) {
            toggleFullSize();
            const bool start = nextClickStartsPair();
            const QPoint at = clickPoint(start ? ++pair : pair, start);
            state.SetIterationTime(timed([&] { clickAndRepaint(at); }));
            toggleFullSize();
        }
        session.expectNoMessages("a click");
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

}  // namespace

void registerClickBenchmarks() {
    benchmark::RegisterBenchmark("Click/Series/Alternating", seriesClicks)
        ->Iterations(1)
        ->Repetitions(5)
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
