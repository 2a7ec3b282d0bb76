// lengthmeasure measure-all's runner on 40 scans of 35 Mpx at 1, 4 and all workers, the work on
// each picture a bare look at its pixels (Measure All itself is timed once it is wired in): the
// speed-up with workers, and the ratio to the floor a run cannot go below, the 40 bare decodes
// one after the other.

#include <QStringList>
#include <algorithm>
#include <exception>
#include <stdexcept>
#include <thread>

#include "batch/batch_runner.h"
#include "bench/bare_decode.h"
#include "bench/bench_support.h"

namespace {

constexpr int kScans = 40;
const char* const kScan = "A4_600dpi_4960x7016";

void batchDecode(benchmark::State& state, int jobs) {
    try {
        const QString file = scanFile(scanInput(kScan));
        const QStringList files(kScans, file);
        BatchSettings settings;
        settings.jobs = jobs;
        const MeasurePicture look = [](const QString&, const QImage& picture,
                                       const PictureResolution&) {
            benchmark::DoNotOptimize(picture.constScanLine(picture.height() - 1)[0]);
            return PictureObjects{};
        };
        for (auto _ : state) {
            const std::vector<BatchFileResult> results = runBatch(files, look, settings);
            for (const BatchFileResult& r : results) {
                if (!r.measured)
                    throw std::runtime_error("not measured: " + r.reason.toStdString());
            }
        }
        state.counters["jobs"] = jobs;
        state.counters["scans"] = kScans;
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

void batchDecodeFloor(benchmark::State& state) {
    try {
        const QString file = scanFile(scanInput(kScan));
        for (auto _ : state) {
            for (int i = 0; i < kScans; ++i)
                benchmark::DoNotOptimize(decodeIntoFullBuffer(file).checksum);
        }
        state.counters["scans"] = kScans;
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

}  // namespace

void registerBatchBenchmarks() {
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    for (const int jobs : {1, 4, cores}) {
        const std::string name = "BatchDecode/40_scans_jobs_" + std::to_string(jobs);
        benchmark::RegisterBenchmark(name.c_str(), batchDecode, jobs)
            ->Iterations(1)
            ->Unit(benchmark::kSecond)
            ->UseRealTime();
    }
    benchmark::RegisterBenchmark("BatchDecode_Floor/40_scans", batchDecodeFloor)
        ->Iterations(1)
        ->Unit(benchmark::kSecond)
        ->UseRealTime();
}
