// Measure All in the program, on the 139 Mpx scan with 2000 animals as "Load Picture" loads it
// (its reduced view on display, minimum size 12 pixels: 0.25 mm at 1200 dpi):
// - MeasureAllWindow/Scan2000: from the command to the candidates drawn over the picture (the
//   search on its worker, the review made, the image window repainted), beside its floor
//   MeasureAllWindow_Floor/Scan2000, OpenCV's grey, Otsu threshold and connected components over
//   the same picture; with the accuracy of the candidates against the true lengths;
// - MeasureAllAccept/Scan2000: Accept of every candidate (the midlines drawn into the picture,
//   the records, the table rows, the Statistics page's redraw, the records handed to the
//   recovery file's writer), beside MeasureAllAccept_Floor/Scan2000: the same midlines, their
//   cross-hairs and numbers drawn by a bare QPainter onto a copy of the displayed picture;
// - MeasureAllCancel/Scan2000: from Cancel, with the presses under way, to the search ended.

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabWidget>
#include <exception>
#include <stdexcept>

#include "app/forms.h"
#include "ausgabe/tform3.h"
#include "bench/bench_support.h"
#include "bench/measure_all_bench.h"
#include "files/recovery_file.h"
#include "image/measure_all_bar.h"
#include "image/measure_all_tool.h"
#include "image/tform2.h"
#include "measurement/measurement.h"
#include "picture/tform1.h"
#include "support/program_session.h"

namespace {

using State = MeasureAllTool::State;

MeasureAllTool& tool() {
    return *Form2->measureAllTool();
}

// The program with the sheet loaded and shown reduced, no calibration, 12 pixels the minimum
// size, Measure All the mode and no review open.
void ready() {
    programWithFile(scan2000File());
    // The Statistics page on display, so that Accept's redraw of it counts.
    Form3->PageControl1->setCurrentIndex(2);
    if (tool().state() == State::Reviewing)
        tool().discard();
    Form1->Combo_scanner->setEditText(QStringLiteral(" "));
    if (theMeasurement().mode() != Mode::MeasureAll) {
        Form1->modeAction(Mode::MeasureAll)->trigger();
        tool().waitForSearch();
        tool().discard();
    }
    Form2->MeasureAllLine->Minimum->setText(QStringLiteral("12"));
    ProgramSession::settle();
}

// Ctrl+6 as the menu gives it, then the event loop until the review is drawn.
void searchAndDraw() {
    Form1->modeAction(Mode::MeasureAll)->trigger();
    while (tool().state() == State::Searching)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    ProgramSession::settle();
    if (tool().state() != State::Reviewing)
        throw std::runtime_error("no review: " + Form2->MeasureAllLine->readout().toStdString());
}

void measureAllWindow(benchmark::State& state) {
    try {
        ready();
        for (auto _ : state) {
            state.SetIterationTime(timed(searchAndDraw));
            state.PauseTiming();
            std::vector<std::pair<QPointF, double>> measured;
            for (const MeasureAllTool::Candidate& c : tool().candidates())
                measured.emplace_back(c.detail.press, c.detail.length);
            const Scan2000Accuracy a = scan2000Accuracy(measured);
            state.counters["candidates"] = static_cast<double>(tool().candidates().size());
            state.counters["singles_found_pct"] = a.singlesFound;
            state.counters["singles_within_pct"] = a.singlesWithin;
            state.counters["singles_median_error_pct"] = a.singlesMedianError;
            state.counters["copepods_within_pct"] = a.copepodsWithin;
            state.counters["paired_within_pct"] = a.pairedWithin;
            // What the review's drawing costs alone: the image control painted again whole.
            state.counters["repaint_ms"] = 1e3 * timed([] { Form2->Image1->repaint(); });
            tool().discard();
            ProgramSession::settle();
            state.ResumeTiming();
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

void measureAllWindowFloor(benchmark::State& state) {
    try {
        ready();
        thresholdAndLabelFloor(state, Form1->Bitmap);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

void acceptAll(benchmark::State& state) {
    try {
        ready();
        for (auto _ : state) {
            state.PauseTiming();
            searchAndDraw();
            const double candidates = static_cast<double>(tool().candidates().size());
            state.ResumeTiming();
            state.SetIterationTime(timed([] {
                tool().accept();
                ProgramSession::settle();
                theRecoveryFile().postNow();
            }));
            state.PauseTiming();
            state.counters["records"] = theMeasurement().number;
            // What the step keeps for undo: the records before and after, the pixels drawn.
            const History& history = theMeasurement().history();
            state.counters["step_mib"] =
                history.steps() > 0 ? history.stepBytes(history.steps() - 1) / 1048576.0 : 0;
            state.counters["candidates"] = candidates;
            if (theMeasurement().number != static_cast<int>(candidates))
                throw std::runtime_error("not every candidate recorded");
            theRecoveryFile().flush();
            Form1->undoClick();
            ProgramSession::settle();
            state.ResumeTiming();
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

void acceptAllFloor(benchmark::State& state) {
    try {
        ready();
        searchAndDraw();
        std::vector<std::vector<QPoint>> midlines;
        for (const MeasureAllTool::Candidate& c : tool().candidates())
            midlines.push_back(Form2->shownPolyline(c.detail.path));
        tool().discard();
        const QImage shown = Form2->displayedPicture().copy();
        for (auto _ : state) {
            QImage target = shown.copy();
            state.SetIterationTime(timed([&] {
                QPainter painter(&target);
                painter.setPen(QPen(Qt::black, 1));
                for (std::size_t i = 0; i < midlines.size(); ++i) {
                    const std::vector<QPoint>& m = midlines[i];
                    painter.drawPolyline(m.data(), static_cast<int>(m.size()));
                    for (const QPoint end : {m.front(), m.back()}) {
                        painter.drawLine(end - QPoint(10, 0), end + QPoint(10, 0));
                        painter.drawLine(end - QPoint(0, 10), end + QPoint(0, 10));
                    }
                    painter.drawText(m.back() + QPoint(5, 15), QString::number(i + 1));
                }
            }));
            benchmark::DoNotOptimize(target.constBits());
        }
        state.counters["midlines"] = static_cast<double>(midlines.size());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

void cancelSearch(benchmark::State& state) {
    try {
        ready();
        double slowest = 0;
        for (auto _ : state) {
            Form1->modeAction(Mode::MeasureAll)->trigger();
            // Until the presses are under way (the objects found: a fifth of the work).
            while (tool().state() == State::Searching &&
                   (!tool().progress() || tool().progress()->value() < 400))
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            if (tool().state() != State::Searching)
                throw std::runtime_error("the search ended before the cancel");
            auto* cancel = tool().progress()->findChild<QPushButton*>();
            if (!cancel)
                throw std::runtime_error("no Cancel button");
            const double seconds = timed([&] {
                cancel->click();
                if (tool().state() != State::Idle)
                    throw std::runtime_error("the cancel did not end the search");
            });
            state.SetIterationTime(seconds);
            slowest = std::max(slowest, seconds);
            ProgramSession::settle();
        }
        state.counters["slowest_ms"] = 1e3 * slowest;
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

}  // namespace

void registerMeasureAllWindowBenchmarks() {
    onceEachRepetition(benchmark::RegisterBenchmark("MeasureAllWindow/Scan2000", measureAllWindow));
    onceEachRepetition(
        benchmark::RegisterBenchmark("MeasureAllWindow_Floor/Scan2000", measureAllWindowFloor));
    onceEachRepetition(benchmark::RegisterBenchmark("MeasureAllAccept/Scan2000", acceptAll));
    onceEachRepetition(
        benchmark::RegisterBenchmark("MeasureAllAccept_Floor/Scan2000", acceptAllFloor));
    onceEachRepetition(benchmark::RegisterBenchmark("MeasureAllCancel/Scan2000", cancelSearch))
        ->Iterations(5);
}
