// How long the window goes without answering while Auto Length measures long presses: five quick
// presses on a spiral thread 4 pixels wide and 670,000 pixels long, made as input events one
// after another, and the event loop run until all five are recorded. The time of a case is the
// longest stretch in which the event loop did not turn (a 1 ms timer's longest gap, each press's
// own handling counted as one), beside its floor: the same timer's longest gap in an idle event
// loop for as long. Counters: all five presses to their records, and one press measured on the
// window's thread as it was before (the stretch the window used to freeze for).

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "app/forms.h"
#include "autolength/body_length.h"
#include "bench/bench_support.h"
#include "bench/scan_inputs.h"
#include "image/tform2.h"
#include "measurement/measurement.h"
#include "picture/tform1.h"
#include "support/body_picture.h"
#include "support/jpeg_writer.h"
#include "support/program_session.h"

namespace {

constexpr int kPresses = 5;

struct SpiralPicture {
    QString file;
    QPoint on;  // a pixel of the thread, halfway along
    double length = 0;
};

// The spiral on paper, written once to the inputs folder.
const SpiralPicture& spiralPicture() {
    static const SpiralPicture picture = [] {
        double along = 0;
        const std::vector<QPointF> points = spiralLine(670000, 8, &along);
        double radius = 0;
        for (const QPointF& p : points)
            radius = std::max(radius, std::hypot(p.x(), p.y()));
        const int side = static_cast<int>(2 * radius) + 300;
        const QPointF centre(side / 2.0, side / 2.0);
        QImage sheet = paperPicture(side, side, QImage::Format_RGB888, Ground::Light, 5);
        {
            QPainter painter(&sheet);
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setPen(QPen(QColor(bodyColour(Ground::Light)), 4, Qt::SolidLine, Qt::RoundCap,
                                Qt::RoundJoin));
            for (std::size_t k = 1; k < points.size(); ++k)
                painter.drawLine(points[k - 1] + centre, points[k] + centre);
        }
        SpiralPicture s;
        s.on = (points[points.size() / 2] + centre).toPoint();
        s.length = along + 4;
        QDir().mkpath(inputDirectory());
        s.file = QDir(inputDirectory()).filePath(QStringLiteral("spiral670000.jpg"));
        JpegWriting writing;
        writing.width = sheet.width();
        writing.height = sheet.height();
        writeJpegFile(s.file, writing, [&](int y, unsigned char* row) {
            std::copy_n(sheet.constScanLine(y), 3 * sheet.width(), row);
        });
        return s;
    }();
    return picture;
}

// A timer of 1 ms running until `done`: its longest gap, in seconds.
double longestGap(const std::function<bool()>& done, QEventLoop& loop) {
    QElapsedTimer since;
    double longest = 0;
    QTimer tick;
    tick.setInterval(1);
    since.start();
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, since.nsecsElapsed() / 1e9);
        since.restart();
        if (done())
            loop.quit();
    });
    tick.start();
    loop.exec();
    return std::max(longest, since.nsecsElapsed() / 1e9);
}

void fivePresses(benchmark::State& state) {
    try {
        const SpiralPicture& spiral = spiralPicture();
        ProgramSession& session = programWithFile(spiral.file);
        Form1->Scale();  // the full-size view, the thread's pixels as they are
        ProgramSession::settle();
        Form1->AutoLength1Click();
        const QPoint at = Form2->shownPixelOf(spiral.on);
        Form2->ScrollBox->ensureVisible(at.x(), at.y());
        ProgramSession::settle();
        std::vector<double> totals, sync;
        for (auto _ : state) {
            // Each press a separate input event: the time it takes is a stretch without an
            // answer of its own.
            double longest = 0;
            QElapsedTimer all;
            all.start();
            for (int i = 0; i < kPresses; ++i) {
                longest = std::max(
                    longest, timed([&] { Form2->Image1->press(Form2->Image1->screenAt(at)); }));
            }
            QEventLoop loop;
            longest =
                std::max(longest, longestGap([] { return !Form2->measuringPresses(); }, loop));
            totals.push_back(all.nsecsElapsed() / 1e9);
            state.SetIterationTime(longest);
            if (theMeasurement().number < 1)
                throw std::runtime_error("the spiral was not measured");
            const double length = theMeasurement().animals[0].detail->length;
            if (std::abs(length - spiral.length) > 0.01 * spiral.length)
                throw std::runtime_error("the spiral measured wrongly");
            // What one press held the window up for when it was measured there.
            BodyOptions options;
            sync.push_back(timed([&] { measureBodyLength(Form1->Bitmap, spiral.on, options); }));
            while (theMeasurement().canUndo())
                Form1->undoClick();
            ProgramSession::settle();
        }
        Form1->Scale();
        ProgramSession::settle();
        session.expectNoMessages("Auto Length");
        state.counters["five_presses_ms"] = median(totals) * 1e3;
        state.counters["one_press_on_the_window_thread_ms"] = median(sync) * 1e3;
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// The idle event loop with the same timer, for as long as five presses take here.
void idleLoop(benchmark::State& state) {
    try {
        programWithFile(spiralPicture().file);
        for (auto _ : state) {
            QElapsedTimer all;
            all.start();
            QEventLoop loop;
            state.SetIterationTime(longestGap([&] { return all.elapsed() >= 2000; }, loop));
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

}  // namespace

void registerPressLatencyBenchmarks() {
    registerWithFloor("AutoLength/Latency/FivePressesSpiral670000", fivePresses, idleLoop,
                      [](benchmark::internal::Benchmark* b) { onceEachRepetition(b); });
}
