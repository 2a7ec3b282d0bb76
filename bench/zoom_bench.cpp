// The image window zoomed: a full repaint of the window at each zoom, a zoom step, a pan step by a
// tenth of the window, and a click at 100 % and at 400 %; on the full-size and the reduced view of
// the 139 Mpx scan and on the full-size view of the 1 Mpx picture, marked as a series leaves them.

#include <QCoreApplication>
#include <QPoint>
#include <QScrollBar>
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

// Each thing timed this many times at each zoom in each repetition.
constexpr int kRounds = 7;

struct View {
    const char* name;
    const char* input;
    bool fullSize;
};

const View kViews[] = {{"huge_full", "A4_1200dpi_9921x14031", true},
                       {"huge_reduced", "A4_1200dpi_9921x14031", false},
                       {"small_full", "1024x768", true}};

QPoint middleOfWindow() {
    return Form2->ScrollBox->viewport()->rect().center();
}

// The view at 100 % with the marks of a series of eleven objects spread over the picture, the last
// a line from corner to corner: the copy then holds pixels of its own in every row.
void showMarked(const View& view) {
    programWith(scanInput(view.input));
    if (view.fullSize) {
        Form1->Scale();
        ProgramSession::settle();
    }
    Form1->Seriesmeasurment();
    const QSize size = Form2->Image1->pictureSize();
    for (int i = 0; i < 10; ++i) {
        const QPoint a(size.width() * (i + 1) / 12, size.height() * (i % 5 + 1) / 7);
        Form2->Image1MouseDown(a.x(), a.y());
        Form2->Image1MouseDown(a.x() + size.width() / 10, a.y() + size.height() / 20);
    }
    Form2->Image1MouseDown(2, 2);
    Form2->Image1MouseDown(size.width() - 3, size.height() - 3);
    ProgramSession::settle();
}

// `zoom` with the middle of the picture in the middle of the window, painted.
void zoomToMiddle(Zoom zoom) {
    Form2->Image1->setZoom(zoom);
    const QSize size = Form2->Image1->pictureSize();
    Form2->ScrollBox->scrollPixelTo(QPoint(size.width() / 2, size.height() / 2), middleOfWindow());
    ProgramSession::settle();
}

// The whole image window painted again, as the window system asks for when it is uncovered.
void repaintWindow() {
    Form2->update();
    for (QWidget* part : Form2->findChildren<QWidget*>())
        part->update();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

// "m5" for 1/32 ... "0" for 100 % ... "5" for 32 times.
const char* levelName(int step) {
    static const char* const kNames[] = {"m5", "m4", "m3", "m2", "m1", "0",
                                         "1",  "2",  "3",  "4",  "5"};
    return kNames[step - Zoom::kMinStep];
}

// A pair's first click draws its cross-hair; the second also the line, the number, the record
// and the table row.
struct ClickTimes {
    std::vector<double> starts, ends;
};

struct Times {
    std::vector<double> repaint[Zoom::kMaxStep - Zoom::kMinStep + 1];
    std::vector<double> pan[Zoom::kMaxStep - Zoom::kMinStep + 1];
    std::vector<double> zoomIn[Zoom::kMaxStep - Zoom::kMinStep + 1];   // from each level
    std::vector<double> zoomOut[Zoom::kMaxStep - Zoom::kMinStep + 1];  // to each level
    ClickTimes click100, click400;
    std::vector<double> firstEighth;   // the first time 1/8 is shown, straight on from 1/4
    std::vector<double> pausedEighth;  // the same after a pause at 1/4
};

std::vector<double>& at(std::vector<double> (&byLevel)[Zoom::kMaxStep - Zoom::kMinStep + 1],
                        int step) {
    return byLevel[step - Zoom::kMinStep];
}

// Series clicks at screen points of the window's middle third, pressed on the control as the
// mouse does; the first two untimed.
void timeClicks(ProgramSession& session, ClickTimes& times) {
    Form1->Seriesmeasurment();
    ProgramSession::settle();
    const QPoint middle = middleOfWindow();
    for (int i = 0; i < 2 * kRounds + 2; ++i) {
        const QPoint inViewport = middle + QPoint((i * 37) % 200 - 100, (i * 23) % 120 - 60);
        const QPoint screen = Form2->Image1->mapFrom(Form2->ScrollBox->viewport(), inViewport);
        const bool start = theMeasurement().mklick == 1;
        const double seconds = timed([&] {
            session.click(screen.x(), screen.y());
            ProgramSession::settle();
        });
        if (i >= 2)
            (start ? times.starts : times.ends).push_back(seconds);
    }
}

void measureView(ProgramSession& session, const View& view, Times& times) {
    showMarked(view);
    // The samples of every 8th pixel that far zoomed-out views read are made while the event loop
    // is idle once the view is zoomed out. Stepping on from 1/4 to 1/8 at once, with no pause
    // between, the step makes those it shows itself.
    zoomToMiddle(Zoom());
    Form2->ScrollBox->zoomTo(Zoom::fromStep(-2), middleOfWindow());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    times.firstEighth.push_back(timed([] {
        Form2->ScrollBox->zoomTo(Zoom::fromStep(-3), middleOfWindow());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    }));
    ProgramSession::settle();
    // After a pause at 1/4, in which the event loop was idle.
    zoomToMiddle(Zoom());
    showMarked(view);
    zoomToMiddle(Zoom::fromStep(-2));
    times.pausedEighth.push_back(timed([] {
        Form2->ScrollBox->zoomTo(Zoom::fromStep(-3), middleOfWindow());
        ProgramSession::settle();
    }));
    for (int step = Zoom::kMinStep; step <= Zoom::kMaxStep; ++step) {
        zoomToMiddle(Zoom::fromStep(step));
        for (int round = 0; round < kRounds; ++round)
            at(times.repaint, step).push_back(timed(repaintWindow));
        // Across, or where the picture fits across, down; nothing where it fits both ways.
        QScrollBar* bar = Form2->ScrollBox->horizontalScrollBar();
        int tenth = Form2->ScrollBox->viewport()->width() / 10;
        if (bar->maximum() < tenth) {
            bar = Form2->ScrollBox->verticalScrollBar();
            tenth = Form2->ScrollBox->viewport()->height() / 10;
        }
        for (int round = 0; round < kRounds && bar->maximum() >= tenth; ++round) {
            // Back and forth, so as to stay where there is room to go.
            const int by = bar->value() + tenth <= bar->maximum() ? tenth : -tenth;
            at(times.pan, step).push_back(timed([&] {
                bar->setValue(bar->value() + by);
                ProgramSession::settle();
            }));
        }
    }
    for (int step = Zoom::kMinStep; step < Zoom::kMaxStep; ++step) {
        for (int round = 0; round < kRounds; ++round) {
            zoomToMiddle(Zoom::fromStep(step));
            at(times.zoomIn, step).push_back(timed([&] {
                Form2->ScrollBox->zoomTo(Zoom::fromStep(step + 1), middleOfWindow());
                ProgramSession::settle();
            }));
            at(times.zoomOut, step).push_back(timed([&] {
                Form2->ScrollBox->zoomTo(Zoom::fromStep(step), middleOfWindow());
                ProgramSession::settle();
            }));
        }
    }
    zoomToMiddle(Zoom());
    timeClicks(session, times.click100);
    zoomToMiddle(Zoom::fromStep(2));
    timeClicks(session, times.click400);
    zoomToMiddle(Zoom());
}

double perClick(const ClickTimes& times) {
    return (median(times.starts) + median(times.ends)) / 2;
}

// All views in turn in each repetition, so that the machine's other work falls on all alike.
void zoomedWindow(benchmark::State& state) {
    try {
        ProgramSession& session = program();
        Times times[std::size(kViews)];
        for (auto _ : state) {
            for (std::size_t v = 0; v < std::size(kViews); ++v)
                measureView(session, kViews[v], times[v]);
        }
        session.expectNoMessages("zooming");
        for (std::size_t v = 0; v < std::size(kViews); ++v) {
            const std::string prefix = kViews[v].name;
            const Times& t = times[v];
            double worstRepaint = 0, worstPan = 0, worstIn = 0, worstOut = 0;
            for (int step = Zoom::kMinStep; step <= Zoom::kMaxStep; ++step) {
                const std::size_t i = static_cast<std::size_t>(step - Zoom::kMinStep);
                const double repaint = median(t.repaint[i]) * 1e3;
                // -1: the picture fits the window, there is nothing to pan.
                const double pan = t.pan[i].empty() ? -1 : median(t.pan[i]) * 1e3;
                state.counters[prefix + "_repaint_" + levelName(step) + "_ms"] = repaint;
                state.counters[prefix + "_pan_" + levelName(step) + "_ms"] = pan;
                worstRepaint = std::max(worstRepaint, repaint);
                worstPan = std::max(worstPan, pan);
                if (step < Zoom::kMaxStep) {
                    const double in = median(t.zoomIn[i]) * 1e3;
                    const double out = median(t.zoomOut[i]) * 1e3;
                    state.counters[prefix + "_in_from_" + levelName(step) + "_ms"] = in;
                    state.counters[prefix + "_out_to_" + levelName(step) + "_ms"] = out;
                    worstIn = std::max(worstIn, in);
                    worstOut = std::max(worstOut, out);
                }
            }
            state.counters[prefix + "_repaint_worst_ms"] = worstRepaint;
            state.counters[prefix + "_pan_worst_ms"] = worstPan;
            state.counters[prefix + "_zoom_in_worst_ms"] = worstIn;
            state.counters[prefix + "_zoom_out_worst_ms"] = worstOut;
            state.counters[prefix + "_first_eighth_ms"] = median(t.firstEighth) * 1e3;
            state.counters[prefix + "_paused_eighth_ms"] = median(t.pausedEighth) * 1e3;
            state.counters[prefix + "_click_100_ms"] = perClick(t.click100) * 1e3;
            state.counters[prefix + "_click_400_ms"] = perClick(t.click400) * 1e3;
            state.counters[prefix + "_click_100_start_ms"] = median(t.click100.starts) * 1e3;
            state.counters[prefix + "_click_100_end_ms"] = median(t.click100.ends) * 1e3;
            state.counters[prefix + "_click_400_start_ms"] = median(t.click400.starts) * 1e3;
            state.counters[prefix + "_click_400_end_ms"] = median(t.click400.ends) * 1e3;
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

}  // namespace

void registerZoomBenchmarks() {
    benchmark::RegisterBenchmark("Zoom/Window/Alternating", zoomedWindow)
        ->Iterations(1)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMillisecond);
}
