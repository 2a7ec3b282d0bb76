#pragma once
// What the benchmark files share: how long each runs, timing one call by hand, and the floors.
//
// Every timing stands beside a floor measured in the same process and run: a bare operation of
// the same size (a plain decode, a plain fill of the window, a std::sort, OpenCV's own threshold
// and connectedComponents on the same window), so that a slower machine and a slower program can
// be told apart. Two ways, which bench/report.py both pairs:
// - A case of its own: the floor of the timed case "Family/args" is registered in this binary as
//   "Family_Floor/args" (args being the part after the last "/"), with the same run length
//   (registerWithFloor). The report divides the medians; a counter "x_ms" of the case is paired
//   with the floor case's counter of the same name, or with its time.
// - In the same loop, where the two are best timed in turn (a load beside its bare decode, each
//   repaint beside its fill): the case gives the counters "floor_ms" and "x_floor" (the median
//   of the pairs' ratios) for its own time, "x_floor_ms" and "x_x_floor" for a counter "x_ms"
//   (PairedTimes). The report takes these first.
// Runs are repeated 3 times, all cases' repetitions in random turn
// (--benchmark_repetitions=3 --benchmark_enable_random_interleaving=true, lm_bench's defaults),
// and reported by their medians.

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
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
// reported by the aggregates of its repetitions (the tables use the median); how many, the
// command line says (lm_bench's default: 3).
void setDecodingRunLength(benchmark::internal::Benchmark* b, const ScanInput& input);
void setRunLength(benchmark::internal::Benchmark* b);

// "Family/args" -> "Family_Floor/args".
std::string floorName(const std::string& name);
// Registers `timedCase` as `name` and `floorCase` as floorName(name), both run as `runLength`
// sets them up.
using BenchmarkFunction = std::function<void(benchmark::State&)>;
void registerWithFloor(const std::string& name, const BenchmarkFunction& timedCase,
                       const BenchmarkFunction& floorCase,
                       const std::function<void(benchmark::internal::Benchmark*)>& runLength);

// Times of one thing and of its floor measured in turn in the same loop.
struct PairedTimes {
    std::vector<double> times, floors, ratios;  // seconds; time / floor of each pair
    bool empty() const { return times.empty(); }
    void add(double time, double floor);
    // "<name>_ms", "<name>_floor_ms" and "<name>_x_floor" (-1 when empty); `name` empty: the
    // case's own "floor_ms" and "x_floor" (its time is the iterations' time).
    void publish(benchmark::State& state, const std::string& name) const;
};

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

// Reads a buffer twice the size of the machine's last-level cache (32 MiB here), so that what is
// timed next finds none of its data there, as a command the user gives after a while does: for
// timings whose floor reads the same memory, which would otherwise find it where the other
// left it.
void evictCaches();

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
void registerPressLatencyBenchmarks();
