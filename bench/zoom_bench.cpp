// The image window zoomed: a full repaint of the window at each zoom, a zoom step, a pan step by a
// tenth of the window, and a click at 100 % and at 400 %, each beside its floor: the same window
// filled from the same picture by a plain nearest-neighbour loop (bench/fill_floor.h), timed in
// turn with it in the same loop. On the full-size views of pictures of 0.8 to 400 Mpx and on the
// reduced view of the 139 Mpx scan, marked as a series leaves them.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPoint>
#include <QScrollBar>
#include <exception>
#include <string>
#include <vector>

#include "app/forms.h"
#include "bench/bench_support.h"
#include "bench/fill_floor.h"
#include "bitmap/reduction.h"
#include "image/tform2.h"
#include "measurement/measurement.h"
#include "picture/tform1.h"
#include "support/program_session.h"

namespace {

// Each thing timed this many times at each zoom in each repetition.
constexpr int kRounds = 7;
constexpr int kLevels = Zoom::kMaxStep - Zoom::kMinStep + 1;

struct View {
    const char* name;
    const char* input;
    bool fullSize;
};

const View kViews[] = {{"small_full", "1024x768", true},
                       {"mid_full", "A4_600dpi_4960x7016", true},
                       {"huge_full", "A4_1200dpi_9921x14031", true},
                       {"huge_reduced", "A4_1200dpi_9921x14031", false},
                       {"giant_full", "A3_1440dpi_16838x23811", true}};

QPoint middleOfWindow() {
    return Form2->ScrollBox->viewport()->rect().center();
}

// The view at 100 %, the picture as loaded (`load`: loaded afresh first, by a program started
// afresh, so that no other picture is held beside it), with the marks of a
// series of eleven objects spread over it, the last a line from corner to corner: the copy then
// holds pixels of its own in every row. The marks are new ones on the picture as scanned each
// time: the picture is shown again, not switched back to, which would keep them in it.
void showMarked(const View& view, bool load) {
    if (load) {
        stopProgram();
        programWith(scanInput(view.input));
    }
    if (view.fullSize && !Form2->Image1->autoSize())
        Form1->Scale();
    else if (view.fullSize)
        Form2->showPicture(Form1->Bitmap);
    else
        Form2->showPicture(Form1->bitmap_klein,
                           reductionFactor(Form1->Bitmap.width(), Form1->Bitmap.height()));
    ProgramSession::settle();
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

// The window filled by the floor, reused.
QImage& floorImage() {
    static QImage image;
    return image;
}

// The floor of what the window shows now: its fill, timed.
double timedFloor() {
    const FillWindow window = shownWindow();
    return timed([&] { benchmark::DoNotOptimize(fillWindow(window, floorImage())); });
}

// Times `action` and then its floor, the fill of the window it leaves on display, each finding
// nothing of the picture in the caches (the other read the same rows just before). `before` sets
// up the round, untimed.
template <typename Before, typename Action>
void timeWithFloor(PairedTimes& into, Before&& before, Action&& action) {
    before();
    evictCaches();
    const double time = timed(action);
    evictCaches();
    into.add(time, timedFloor());
}

// What a step of the view (a zoom or a pan step) costs the user: the step and its repaint; not
// what the event loop does while idle after it (the samples made ahead), which yields to any
// input every millisecond.
void repaintNow() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

// A pause of the user's between two steps: a quarter of a second of the event loop.
void pause() {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 250)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// A pair's first click draws its cross-hair; the second also the line, the number, the record
// and the table row.
struct ClickTimes {
    PairedTimes starts, ends;
};

struct Times {
    PairedTimes repaint[kLevels];
    PairedTimes pan[kLevels];
    PairedTimes zoomIn[kLevels];   // from each level
    PairedTimes zoomOut[kLevels];  // to each level
    ClickTimes click100, click400;
    PairedTimes firstEighth;   // the first time 1/8 is shown, straight on from 100 %
    PairedTimes pausedEighth;  // the same after a pause at 1/4
};

PairedTimes& at(PairedTimes (&byLevel)[kLevels], int step) {
    return byLevel[step - Zoom::kMinStep];
}

// Series clicks at screen points of the window's middle third, pressed on the control as the
// mouse does; the first two untimed.
void timeClicks(ClickTimes& times) {
    ProgramSession& session = program();
    Form1->Seriesmeasurment();
    ProgramSession::settle();
    const QPoint middle = middleOfWindow();
    for (int i = 0; i < 2 * kRounds + 2; ++i) {
        const QPoint inViewport = middle + QPoint((i * 37) % 200 - 100, (i * 23) % 120 - 60);
        const QPoint screen = Form2->Image1->mapFrom(Form2->ScrollBox->viewport(), inViewport);
        const bool start = theMeasurement().mklick == 1;
        evictCaches();
        const double seconds = timed([&] {
            session.click(screen.x(), screen.y());
            ProgramSession::settle();
        });
        evictCaches();
        if (i >= 2)
            (start ? times.starts : times.ends).add(seconds, timedFloor());
    }
}

// Stepping out from 100 % to 1/8 with no pause between the steps (only their repaints): the
// step to 1/8 makes the samples of every 8th pixel it shows and finds the marks it shows itself.
// Then the same after a pause at 1/4, in which the event loop made and found them ahead.
void timeFirstEighth(const View& view, Times& times) {
    const auto stepTo = [](int step) {
        Form2->ScrollBox->zoomTo(Zoom::fromStep(step), middleOfWindow());
        repaintNow();
    };
    showMarked(view, true);
    stepTo(-1);
    stepTo(-2);
    evictCaches();
    const double straight = timed([&] { stepTo(-3); });
    evictCaches();
    times.firstEighth.add(straight, timedFloor());
    ProgramSession::settle();

    showMarked(view, false);
    zoomToMiddle(Zoom::fromStep(-2));
    pause();
    evictCaches();
    const double paused = timed([&] { stepTo(-3); });
    evictCaches();
    times.pausedEighth.add(paused, timedFloor());
}

void measureView(const View& view, Times& times) {
    timeFirstEighth(view, times);
    showMarked(view, false);
    for (int step = Zoom::kMinStep; step <= Zoom::kMaxStep; ++step) {
        zoomToMiddle(Zoom::fromStep(step));
        for (int round = 0; round < kRounds; ++round)
            timeWithFloor(
                at(times.repaint, step), [] {}, repaintWindow);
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
            timeWithFloor(at(times.pan, step), ProgramSession::settle, [&] {
                bar->setValue(bar->value() + by);
                repaintNow();
            });
        }
    }
    for (int step = Zoom::kMinStep; step < Zoom::kMaxStep; ++step) {
        for (int round = 0; round < kRounds; ++round) {
            timeWithFloor(
                at(times.zoomIn, step), [&] { zoomToMiddle(Zoom::fromStep(step)); },
                [&] {
                    Form2->ScrollBox->zoomTo(Zoom::fromStep(step + 1), middleOfWindow());
                    repaintNow();
                });
            timeWithFloor(
                at(times.zoomOut, step), [&] { zoomToMiddle(Zoom::fromStep(step + 1)); },
                [&] {
                    Form2->ScrollBox->zoomTo(Zoom::fromStep(step), middleOfWindow());
                    repaintNow();
                });
        }
    }
    zoomToMiddle(Zoom());
    timeClicks(times.click100);
    zoomToMiddle(Zoom::fromStep(2));
    timeClicks(times.click400);
    zoomToMiddle(Zoom());
}

// The worst of a kind over the levels: its time, and its ratio to its floor (each the worst).
void publishWorst(benchmark::State& state, const std::string& name, const PairedTimes* byLevel,
                  int levels) {
    double time = -1, ratio = -1;
    for (int i = 0; i < levels; ++i) {
        if (byLevel[i].empty())
            continue;
        time = std::max(time, median(byLevel[i].times) * 1e3);
        ratio = std::max(ratio, median(byLevel[i].ratios));
    }
    state.counters[name + "_worst_ms"] = time;
    state.counters[name + "_worst_x_floor"] = ratio;
}

// All views in turn in each repetition, so that the machine's other work falls on all alike.
void zoomedWindow(benchmark::State& state) {
    try {
        Times times[std::size(kViews)];
        for (auto _ : state) {
            for (std::size_t v = 0; v < std::size(kViews); ++v)
                measureView(kViews[v], times[v]);
        }
        program().expectNoMessages("zooming");
        for (std::size_t v = 0; v < std::size(kViews); ++v) {
            const std::string prefix = kViews[v].name;
            const Times& t = times[v];
            for (int step = Zoom::kMinStep; step <= Zoom::kMaxStep; ++step) {
                const std::size_t i = static_cast<std::size_t>(step - Zoom::kMinStep);
                // Empty (-1): the picture fits the window, there is nothing to pan.
                t.repaint[i].publish(state, prefix + "_repaint_" + levelName(step));
                t.pan[i].publish(state, prefix + "_pan_" + levelName(step));
                if (step < Zoom::kMaxStep) {
                    t.zoomIn[i].publish(state, prefix + "_in_from_" + levelName(step));
                    t.zoomOut[i].publish(state, prefix + "_out_to_" + levelName(step));
                }
            }
            publishWorst(state, prefix + "_repaint", t.repaint, kLevels);
            publishWorst(state, prefix + "_pan", t.pan, kLevels);
            publishWorst(state, prefix + "_zoom_in", t.zoomIn, kLevels - 1);
            publishWorst(state, prefix + "_zoom_out", t.zoomOut, kLevels - 1);
            t.firstEighth.publish(state, prefix + "_first_eighth");
            t.pausedEighth.publish(state, prefix + "_paused_eighth");
            t.click100.starts.publish(state, prefix + "_click_100_start");
            t.click100.ends.publish(state, prefix + "_click_100_end");
            t.click400.starts.publish(state, prefix + "_click_400_start");
            t.click400.ends.publish(state, prefix + "_click_400_end");
        }
        stopProgram();  // the largest picture's memory goes with it
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

}  // namespace

void registerZoomBenchmarks() {
    benchmark::RegisterBenchmark("Zoom/Window/Alternating", zoomedWindow)
        ->Iterations(1)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMillisecond);
}
