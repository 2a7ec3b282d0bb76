// Loading against the floor of bare libjpeg decoding, the reduced copy, and "Full Size".

#include <QImage>
#include <exception>

#include "bench/bare_decode.h"
#include "bench/bench_support.h"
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

// One direction of "Full Size" timed, the way back untimed; each with the repaint it asks for.
void fullSize(benchmark::State& state, const ScanInput* input, bool toFull) {
    try {
        ProgramSession& session = programWith(*input);
        const auto toggle = [] {
            Form1->Scale();
            ProgramSession::settle();
        };
        for (auto _ : state) {
            if (!toFull)
                toggle();
            state.SetIterationTime(timed(toggle));
            if (toFull)
                toggle();
        }
        session.expectNoMessages("Full Size");
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

}  // namespace

void registerPictureBenchmarks() {
    for (const ScanInput& input : scanInputs()) {
        const ScanInput* in = &input;
        const auto add = [&](const char* family, auto&&... args) {
            return benchmark::RegisterBenchmark(benchName(family, input).c_str(), args...);
        };
        // The floor and the load alternate per input, so that both see the same machine state.
        setDecodingRunLength(add("Floor/DecodeToFullBuffer", floorFullBuffer, in), input);
        setDecodingRunLength(add("Floor/DecodeToOneRow", floorOneRow, in), input);
        setDecodingRunLength(add("LoadPicture", load, in)->UseManualTime(), input);
        setRunLength(add("ShrunkBitmap", shrunkBitmap, in));
        setRunLength(add("FullSize/ToFull", fullSize, in, true)->UseManualTime());
        setRunLength(add("FullSize/ToReduced", fullSize, in, false)->UseManualTime());
    }
}
