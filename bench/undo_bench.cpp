// Taking a click back and doing it again, against the click that drew it, on the full-size view
// of the 139 Mpx picture; and keeping the measurement for recovery at 10 000 records. Each beside
// its floor in the same loop: the fill of the image window, a plain copy of the records, the
// recovery file's bytes written at once.

#include <QFile>
#include <QPoint>
#include <QSaveFile>
#include <algorithm>
#include <exception>
#include <stdexcept>
#include <vector>

#include "app/forms.h"
#include "ausgabe/tform3.h"
#include "bench/bench_support.h"
#include "bench/fill_floor.h"
#include "files/recovery_file.h"
#include "image/tform2.h"
#include "measurement/measurement.h"
#include "picture/tform1.h"
#include "support/program_session.h"

namespace {

// The floor of a click, an undo, a redo: the fill of the image window with what it shows.
double windowFill() {
    static QImage window;
    const FillWindow shown = shownWindow();
    return timed([&] { benchmark::DoNotOptimize(fillWindow(shown, window)); });
}

// A series object from one corner of the full-size view to the other: the pair's second click
// draws a line of 14 030 pixels, its cross-hair and its number. Each round: that click, its undo
// and its redo, each with its repaint; then the click taken back again, untimed, for the next.
void longLine(benchmark::State& state, const ScanInput* input) {
    try {
        ProgramSession& session = programWith(*input);
        Form1->Scale();  // the full-size view
        ProgramSession::settle();
        Form1->Seriesmeasurment();
        const History& history = theMeasurement().history();
        const QPoint from(2, 2);
        const QPoint to(input->width - 3, input->height - 3);
        if (theMeasurement().mklick != 1)
            clickAndRepaint(from);  // the series phase carried over: the next click starts a pair
        clickAndRepaint(from);
        PairedTimes clicks, undos, redos;
        std::size_t stepBytes = 0;
        for (auto _ : state) {
            const double click = timed([&] { clickAndRepaint(to); });
            clicks.add(click, windowFill());
            stepBytes = history.stepBytes(history.steps() - 1);
            undos.add(timed([&] {
                          Form1->undoClick();
                          ProgramSession::settle();
                      }),
                      windowFill());
            redos.add(timed([&] {
                          Form1->redoClick();
                          ProgramSession::settle();
                      }),
                      windowFill());
            Form1->undoClick();
            ProgramSession::settle();
            state.SetIterationTime(click);
        }
        Form1->Scale();  // back to the reduced view, where the other benchmarks expect it
        ProgramSession::settle();
        session.expectNoMessages("undo and redo");
        clicks.publish(state, "click");
        undos.publish(state, "undo");
        redos.publish(state, "redo");
        state.counters["step_bytes"] = static_cast<double>(stepBytes);
        state.counters["line_px"] = std::max(to.x() - from.x(), to.y() - from.y());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

constexpr int kRecords = 10'000;

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

void writeBytes(const QByteArray& bytes, const QString& path) {
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        throw std::runtime_error("cannot write " + path.toStdString());
}

// A series measurement that holds 10 000 records: a pair of clicks completes the next one, then
// the recovery file is written as its timer would write it, a quarter of a second later: what the
// user-interface thread spends on it (a copy of the records handed to the writer) and the whole
// write, which the writer's thread does.
void recoveryAtManyRecords(benchmark::State& state) {
    try {
        ProgramSession& session = program();
        const QString floorFile = session.path(QStringLiteral("floor.lmrecovery"));
        Form1->Seriesmeasurment();
        Measurement& m = theMeasurement();
        m.animals = benchRecords(kRecords);
        m.number = kRecords;
        m.mklick = 1;
        Form3->setTableRowCount(kRecords + 1);
        ProgramSession::settle();
        RecoveryFile& recovery = theRecoveryFile();
        PairedTimes clicks, hands, writes;
        int round = 0;
        for (auto _ : state) {
            const QPoint start(60 + (round * 37) % 600, 60 + (round * 23) % 400);
            ++round;
            clickAndRepaint(start);
            const double click = timed([&] { clickAndRepaint(start + QPoint(150, 80)); });
            clicks.add(click, windowFill());
            // The timer's part alone, then the same with the writer's work waited for; beside
            // them a plain copy of the records and the file's bytes written at once.
            const double hand = timed([&] { recovery.postNow(); });
            const double write = hand + timed([&] { recovery.flush(); });
            hands.add(hand, timed([&] {
                          const std::vector<tanimal> copy = m.animals;
                          benchmark::DoNotOptimize(copy.data());
                      }));
            writes.add(write, timed([&] { writeBytes(fileBytes(recovery.path()), floorFile); }));
            state.SetIterationTime(click + write);
        }
        session.expectNoMessages("keeping the measurement for recovery");
        state.counters["records"] = static_cast<double>(m.animals.size());
        clicks.publish(state, "click");
        hands.publish(state, "handed");
        writes.publish(state, "write");
        // What follows is left as the other benchmarks expect it: a new, empty measurement.
        Form1->Seriesmeasurment();
        m.animals.resize(1);
        Form3->setTableRowCount(2);
        ProgramSession::settle();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

}  // namespace

void registerUndoBenchmarks() {
    const ScanInput& huge = scanInput("A4_1200dpi_9921x14031");
    benchmark::RegisterBenchmark(benchName("Undo/LongLine", huge).c_str(), longLine, &huge)
        ->Iterations(20)
        ->ReportAggregatesOnly(true)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Recovery/ClickAndWrite/10000_records", recoveryAtManyRecords)
        ->Iterations(50)
        ->ReportAggregatesOnly(true)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}
