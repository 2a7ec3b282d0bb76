// lengthmeasure measure-all's runner on 40 scans of 35 Mpx at 1, 4 and all workers: with a bare
// look at each picture's pixels (BatchDecode, the runner alone, on one scan named 40 times), and
// with Measure All on 40 generated scans of 200 animals each (BatchMeasureAll, the command as it
// runs: its table written); each beside the floor a run cannot go below, the 40 bare decodes one
// after the other, and with the speed-up with workers.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <exception>
#include <optional>
#include <stdexcept>
#include <thread>

#include "app/measure_all.h"
#include "app/measure_all_engine.h"
#include "batch/batch_runner.h"
#include "bench/bare_decode.h"
#include "bench/bench_support.h"
#include "bench/measure_all_bench.h"
#include "support/body_sheet.h"

namespace {

constexpr int kScans = 40;
const char* const kScan = "A4_600dpi_4960x7016";

// Times runBatch with a callback that reports no objects. The scan is looked up and the settings
// are filled before the timed loop, so only the runs count.
void batchDecode(benchmark::State& state, int jobs) {
    try {
        const QString file = scanFile(scanInput(kScan));
        const QStringList files(kScans, file);
        BatchSettings settings;
        settings.jobs = jobs;
        // One byte of the last row is read and kept in use by DoNotOptimize, which touches the
        // picture while adding next to nothing to the runner's own time.
        const MeasurePicture look = [](const QString&, const QImage& picture,
                                       const PictureResolution&) {
            benchmark::DoNotOptimize(picture.constScanLine(picture.height() - 1)[0]);
            return PictureObjects{};
        };
        for (auto _ : state) {
            const std::vector<BatchFileResult> results = runBatch(files, look, settings);
            // A file left unmeasured would make the run look faster than it is, so a single one
            // ends the benchmark with its reason.
            for (const BatchFileResult& r : results) {
                if (!r.measured)
                    throw std::runtime_error("not measured: " + r.reason.toStdString());
            }
        }
        state.counters["jobs"] = jobs;
        state.counters["scans"] = kScans;
    } catch (const std::exception& e) {
        // Reports the error on this benchmark alone, so that the others still run.
        state.SkipWithError(e.what());
    }
}

// Decodes the same file as many times as batchDecode lists it, one after the other on the calling
// thread, with a new full-size buffer each time.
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

// 40 scans of 35 Mpx: the benchmark's A4 scan at 600 dpi (its specimens, writing and ruler) with
// 200 animals of known length added to its paper, another 200 on each; made once and kept.
QStringList generatedScans() {
    const QDir dir(inputDirectory());
    QStringList files;
    std::optional<QImage> base;
    for (int i = 0; i < kScans; ++i) {
        const QString path = dir.filePath(QStringLiteral("scan200_%1_4960x7016_q90_v1.jpg").arg(i));
        // Added before the check below, so the list holds all 40 paths in order, whether a scan is
        // found or made.
        files << path;
        // A file is reused on its name alone: after a change to the recipe below, the old pictures
        // stay in use until they are deleted or the name changes.
        if (QFileInfo::exists(path))
            continue;
        // Decoded at the first missing scan and kept for the rest; when all 40 files exist it is
        // not decoded at all.
        if (!base)
            base = decodedScan(kScan);
        SheetRecipe recipe;
        // Four kinds of 45 and the 20 copepods make the 200 animals: 4 * 45 + 20.
        recipe.worms = recipe.insects = recipe.daphnids = recipe.ellipses = 45;
        recipe.copepods = 20;
        recipe.shortest = 24;
        recipe.longest = 150;
        recipe.shortestWorm = 40;
        recipe.dust = 400;
        // Seeds run from 100 to 139, a different one for each scan but fixed by its index.
        recipe.seed = 100 + static_cast<std::uint32_t>(i);
        // The deep copy keeps the base as decoded, so one scan's animals cannot carry over into
        // the next.
        writeSheetJpeg(path, animalsOnScan(base->copy(), recipe).picture);
    }
    return files;
}

// lengthmeasure measure-all --px-per-mm 23.622 --jobs N --objects OUT.csv on the 40 scans.
void batchMeasureAll(benchmark::State& state, int jobs) {
    try {
        // May have to make the scans first; that happens before the timed loop and so stays out of
        // the result.
        const QStringList files = generatedScans();
        // Deleted with its contents when it goes out of scope, so the table has to be read back
        // before then.
        QTemporaryDir out;
        MeasureAllOptions options;
        options.calibration = MeasureAllOptions::Calibration::PxPerMm;
        options.pxPerMm = 23.622;
        options.jobs = jobs;
        options.files = options.paths = files;
        options.objectsPath = out.filePath(QStringLiteral("objects.csv"));
        options.workingDirectory = out.path();
        MeasureAllStreams streams;
        int failed = 0;
        // Counts the error lines that contain "failed"; one of them ends the benchmark even if
        // runMeasureAll returns 0.
        streams.errorLine = [&](const QString& line) {
            failed += line.contains(u"failed") ? 1 : 0;
        };
        streams.output = [](const QByteArray&) {};
        for (auto _ : state) {
            if (runMeasureAll(options, measureAllRows, streams) != 0 || failed > 0)
                throw std::runtime_error("not every scan measured");
        }
        QFile table(options.objectsPath);
        if (!table.open(QIODevice::ReadOnly))
            throw std::runtime_error("no table written");
        // Counts line ends and takes one off for the header: a table of 8001 lines gives 8000
        // objects.
        state.counters["objects"] = static_cast<double>(table.readAll().count('\n') - 1);
        state.counters["jobs"] = jobs;
        state.counters["scans"] = kScans;
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

void batchMeasureAllFloor(benchmark::State& state) {
    try {
        // The floor decodes the same generated files as batchMeasureAll, since the added animals
        // change the JPEG data.
        const QStringList files = generatedScans();
        for (auto _ : state) {
            for (const QString& file : files)
                benchmark::DoNotOptimize(decodeIntoFullBuffer(file).checksum);
        }
        state.counters["scans"] = kScans;
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

}  // namespace

void registerBatchBenchmarks() {
    // hardware_concurrency may return 0 when the number is not known; max turns that into one
    // worker.
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    for (const int jobs : {1, 4, cores}) {
        const std::string name = "BatchDecode/40_scans_jobs_" + std::to_string(jobs);
        // One iteration is enough work, as it goes through 40 scans. Real time is reported because
        // the main thread's CPU time would leave out work done on other threads.
        benchmark::RegisterBenchmark(name.c_str(), batchDecode, jobs)
            ->Iterations(1)
            ->Unit(benchmark::kSecond)
            ->UseRealTime();
    }
    benchmark::RegisterBenchmark("BatchDecode_Floor/40_scans", batchDecodeFloor)
        ->Iterations(1)
        ->Unit(benchmark::kSecond)
        ->UseRealTime();
    // Registering only stores the cases; generatedScans is not called until one of these
    // benchmarks runs.
    for (const int jobs : {1, 4, cores}) {
        const std::string name = "BatchMeasureAll/40_scans_jobs_" + std::to_string(jobs);
        benchmark::RegisterBenchmark(name.c_str(), batchMeasureAll, jobs)
            ->Iterations(1)
            ->Unit(benchmark::kSecond)
            ->UseRealTime();
    }
    benchmark::RegisterBenchmark("BatchMeasureAll_Floor/40_scans", batchMeasureAllFloor)
        ->Iterations(1)
        ->Unit(benchmark::kSecond)
        ->UseRealTime();
}
