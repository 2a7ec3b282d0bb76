// Loading against the floor of bare libjpeg decoding, the reduced copy against a plain
// nearest-neighbour loop, and "Full Size" against the fill of the window it shows.

#include <QImage>
#include <exception>
#include <vector>

#include "bench/bare_decode.h"
#include "bench/bench_support.h"
#include "bench/fill_floor.h"
#include "image/tform2.h"
#include "picture/tform1.h"
#include "support/program_session.h"

namespace {

void reportPixels(benchmark::State& state, const ScanInput& input) {
    state.counters["Mpx"] = static_cast<double>(input.width) * input.height / 1e6;
}

void floorFullBuffer(benchmark::State& state, const ScanInput* input) {
    try {
        const QString file = scanFile(*input);
        for (auto _ : state) {
            const BareDecodeResult r = decodeIntoFullBuffer(file);
            benchmark::DoNotOptimize(r.checksum);
        }
        reportPixels(state, *input);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

void floorOneRow(benchmark::State& state, const ScanInput* input) {
    try {
        const QString file = scanFile(*input);
        for (auto _ : state) {
            const BareDecodeResult r = decodeIntoOneRow(file);
            benchmark::DoNotOptimize(r.checksum);
        }
        reportPixels(state, *input);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// "Load Picture" as the menu runs it: read, decode, reduce, show the reduced copy. Each iteration
// also decodes the file bare, in turn before and after the load, so that the ratio to the floor
// compares runs made under the same conditions of the machine.
void load(benchmark::State& state, const ScanInput* input) {
    try {
        const QString file = scanFile(*input);
        // Each timed load replaces a picture of the same size, as in a session of scans.
        ProgramSession& session = programWith(*input);
        double loadSeconds = 0;
        double floorSeconds = 0;
        bool floorFirst = true;
        const auto bare = [&] {
            floorSeconds += timed([&] { benchmark::DoNotOptimize(decodeIntoFullBuffer(file)); });
        };
        for (auto _ : state) {
            if (floorFirst)
                bare();
            const double seconds = timed([&] { loadOrThrow(session, file); });
            if (!floorFirst)
                bare();
            floorFirst = !floorFirst;
            loadSeconds += seconds;
            state.SetIterationTime(seconds);
        }
        reportPixels(state, *input);
        state.counters["floor_ms"] =
            benchmark::Counter(floorSeconds * 1e3, benchmark::Counter::kAvgIterations);
        state.counters["x_floor"] = loadSeconds / floorSeconds;
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

void shrunkBitmap(benchmark::State& state, const ScanInput* input) {
    try {
        programWith(*input);
        for (auto _ : state) {
            Form1->shrunk_bitmap();
            benchmark::DoNotOptimize(Form1->bitmap_klein.constBits());
        }
        state.counters["out_px"] = Form1->bitmap_klein.width() * Form1->bitmap_klein.height();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// The floor of the reduction: a plain nearest-neighbour loop from the same picture into a fresh
// 32-bit image of the reduced copy's size, the rows and columns taken as in proportion.
void shrunkBitmapFloor(benchmark::State& state, const ScanInput* input) {
    try {
        programWith(*input);
        const QImage& picture = Form1->Bitmap;
        const QSize size = Form1->bitmap_klein.size();
        std::vector<qsizetype> columns(static_cast<std::size_t>(size.width()));
        for (auto _ : state) {
            QImage out(size, QImage::Format_RGB32);
            for (int x = 0; x < size.width(); ++x)
                columns[std::size_t(x)] = 3 * (qint64(x) * picture.width() / size.width());
            for (int y = 0; y < size.height(); ++y) {
                const uchar* row = picture.constScanLine(
                    static_cast<int>(qint64(y) * picture.height() / size.height()));
                auto* to = reinterpret_cast<QRgb*>(out.scanLine(y));
                for (int x = 0; x < size.width(); ++x) {
                    const uchar* p = row + columns[std::size_t(x)];
                    to[x] = qRgb(p[0], p[1], p[2]);
                }
            }
            benchmark::DoNotOptimize(out.constBits());
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// One direction of "Full Size" timed, the way back untimed; each with the repaint it asks for.
// Its floor in the same loop: the fill of the image window with the picture it then shows.
void fullSize(benchmark::State& state, const ScanInput* input, bool toFull) {
    try {
        ProgramSession& session = programWith(*input);
        const auto toggle = [] {
            Form1->Scale();
            ProgramSession::settle();
        };
        PairedTimes times;
        QImage window;
        for (auto _ : state) {
            if (!toFull)
                toggle();
            const double seconds = timed(toggle);
            const FillWindow shown = shownWindow();
            times.add(seconds, timed([&] { benchmark::DoNotOptimize(fillWindow(shown, window)); }));
            state.SetIterationTime(seconds);
            if (toFull)
                toggle();
        }
        times.publish(state, "");
        session.expectNoMessages("Full Size");
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

}  // namespace

void registerPictureBenchmarks() {
    for (const ScanInput& input : scanInputs()) {
        if (!input.timedLoad)
            continue;
        const ScanInput* in = &input;
        const auto add = [&](const char* family, auto&&... args) {
            return benchmark::RegisterBenchmark(benchName(family, input).c_str(), args...);
        };
        // The load also times the bare decode in its own loop, in turn with it; its floor case is
        // the same decode on its own. The decode into one row is for information.
        setDecodingRunLength(add("LoadPicture", load, in)->UseManualTime(), input);
        setDecodingRunLength(add("LoadPicture_Floor", floorFullBuffer, in), input);
        setDecodingRunLength(add("DecodeToOneRow", floorOneRow, in), input);
        setRunLength(add("ShrunkBitmap", shrunkBitmap, in));
        setRunLength(add("ShrunkBitmap_Floor", shrunkBitmapFloor, in));
        setRunLength(add("FullSize/ToFull", fullSize, in, true)->UseManualTime());
        setRunLength(add("FullSize/ToReduced", fullSize, in, false)->UseManualTime());
    }
}
