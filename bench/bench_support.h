#pragma once
// What the benchmark files share: how long each runs, and timing one call by hand.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "measurement/tanimal.h"

#include "bench/scan_inputs.h"

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <memory>

class ProgramSession;

// Decoding a picture of tens of megapixels takes a second or more: benchmarks that decode get a
// fixed iteration count by the input's size, the others run for a minimum time. Everything is
// repeated and reported by its aggregates (the tables use the median).
void setDecodingRunLength(benchmark::internal::Benchmark* b, const ScanInput& input);
void setRunLength(benchmark::internal::Benchmark* b);

// The one running program the benchmarks drive (its windows are process-wide, so there is only
// one), started on first use.
ProgramSession& program();
// program() with the picture of `input` loaded and the reduced view on display. Loads only when
// another picture is loaded, so that the benchmarks of one input share one load.
ProgramSession& programWith(const ScanInput& input);
// The same for the picture file `file`.
ProgramSession& programWithFile(const QString& file);
// Closes the program's windows; before the application object goes.
void stopProgram();

// A program of its own started on `scannerFile` (by default the one preset every benchmark's
// program has). Throws std::runtime_error when its start-up showed a message.
std::unique_ptr<ProgramSession> startProgram(
    const QByteArray& scannerFile = QByteArray("Flatbed 600 dpi;24\r\n"));
// "Load Picture" of `file`. Throws std::runtime_error when the program reports anything, so that
// a benchmark never measures a failed load.
void loadOrThrow(ProgramSession& session, const QString& file);

// "<family>/<input>".
std::string benchName(const char* family, const ScanInput& input);

// The middle of `values` (0 for none).
double median(std::vector<double> values);
// A press at (x, y) of the displayed picture, then the event loop until the drawing, the table
// row and their repaints are done.
void clickAndRepaint(QPoint at);

// One timed run a repetition, three repetitions reported by their aggregates, in milliseconds of
// manual time: for the benchmarks that take a second or so each.
benchmark::internal::Benchmark* onceEachRepetition(benchmark::internal::Benchmark* b);

// Runs `f` and returns its wall-clock seconds, for benchmarks that time part of an iteration.
template <typename F>
double timed(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A "Vm...:  <n> kB" line of /proc/self/status (VmHWM, VmRSS) in bytes, -1 if absent.
long long statusBytes(const char* field);

// `count` records as a series of scans gives them: lengths of 120 to 819 pixels, sizes at a
// calibration of 24 px/mm, replicates R1 to R13.
std::vector<tanimal> benchRecords(int count);

void registerPictureBenchmarks();
void registerClickBenchmarks();
void registerFileBenchmarks();
void registerUndoBenchmarks();
void registerStatisticsBenchmarks();
void registerAutoLengthBenchmarks();
void registerZoomBenchmarks();
void registerBatchBenchmarks();
void registerRulerBenchmarks();
void registerMeasureAllBenchmarks();
void registerMeasureAllWindowBenchmarks();
