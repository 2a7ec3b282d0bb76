// One click in series mode, with the drawing and the repaint of the region it asks for, on small
// and huge displayed pictures; and the first click after "Full Size".

#include <QPoint>
#include <QSize>
#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

#include "bench_support.h"
#include "program_session.h"
#include "tform1.h"
#include "tform2.h"

namespace {

// A new series every so many clicks keeps the table at the size a user's table has.
constexpr int kClicksPerSeries = 400;

// Pairs of clicks inside the part of the picture the image window shows, the same sequence on
// every picture: a start, then an end about 200 pixels away.
QPoint clickPoint(int pair, bool start) {
    const QPoint begin(60 + (pair * 137) % 700, 60 + (pair * 89) % 450);
    return start ? begin : begin + QPoint(180, 95);
}

// Whether the next click in series mode starts a pair (and draws its cross-hair only) rather
// than ending one (line, number, record, table row).
bool nextClickStartsPair() {
    return Form2->measurement.mklick == 1;
}

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

void clickAndRepaint(QPoint at) {
    Form2->Image1MouseDown(at.x(), at.y());
    ProgramSession::settle();
}

void toggleFullSize() {
    Form1->Scale();
    ProgramSession::settle();
}

// The steady state: the displayed picture already holds marks of its own.
void seriesClick(benchmark::State& state, const ScanInput* input, bool fullSizeView) {
    try {
        ProgramSession& session = programWith(*input);
        if (fullSizeView)
            toggleFullSize();
        Form1->Seriesmeasurment();
        int clicks = 0;
        int pair = 0;
        const auto nextClick = [&] {
            const bool start = nextClickStartsPair();
            if (start)
                ++pair;
            return std::pair(start, clickPoint(pair, start));
        };
        for (int i = 0; i < 2; ++i)
            clickAndRepaint(nextClick().second);
        std::vector<double> starts, ends;
        for (auto _ : state) {
            if (++clicks % kClicksPerSeries == 0) {
                Form1->Seriesmeasurment();
                ProgramSession::settle();
            }
            const auto [start, at] = nextClick();
            std::vector<double>& kind = start ? starts : ends;
            kind.push_back(timed([&] { clickAndRepaint(at); }));
            state.SetIterationTime(kind.back());
        }
        // Other processes on the machine lengthen some clicks a lot: medians of single clicks,
        // each kind apart, are what compares pictures.
        state.counters["start_p50_ms"] = median(starts) * 1e3;
        state.counters["end_p50_ms"] = median(ends) * 1e3;
        state.counters["p50_ms"] = (median(starts) + median(ends)) / 2 * 1e3;
        const QSize shown = fullSizeView ? Form1->Bitmap.size() : Form1->bitmap_klein.size();
        state.counters["shown_Mpx"] = shown.width() * static_cast<double>(shown.height()) / 1e6;
        session.expectNoMessages("a click");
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
    const ScanInput& small = scanInput("1024x768");
    const ScanInput& huge = scanInput("A4_1200dpi_9921x14031");
    setRunLength(benchmark::RegisterBenchmark("Click/Series/FullSizeView/1024x768", seriesClick,
                                              &small, true)
                     ->UseManualTime());
    setRunLength(benchmark::RegisterBenchmark("Click/Series/ReducedView/A4_1200dpi_9921x14031",
                                              seriesClick, &huge, false)
                     ->UseManualTime());
    setRunLength(benchmark::RegisterBenchmark("Click/Series/FullSizeView/A4_1200dpi_9921x14031",
                                              seriesClick, &huge, true)
                     ->UseManualTime());
    for (const ScanInput* input : {&small, &huge}) {
        setRunLength(
            benchmark::RegisterBenchmark(benchName("Click/FirstAfterFullSize", *input).c_str(),
                                         firstClickAfterFullSize, input)
                ->UseManualTime());
    }
}
