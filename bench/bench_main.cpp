// The program's handlers timed in-process on the offscreen platform, beside bare libjpeg.
//
//     lm_bench [Google Benchmark flags]      the benchmarks (3 repetitions, interleaved, unless
//                                            the flags say otherwise)
//     lm_bench --memory [<input name>]       peak memory after one load, in a fresh process
//     lm_bench --input-file <input name>     the path of an input picture, made if need be
//     lm_bench --input-body <input name>     "x,y": the middle of its longest specimen
//                                            (Scan2000: the 139 Mpx scan with 2000 animals)
//     lm_bench --autolength-memory           peak memory of Auto Length presses, in a fresh process
//     lm_bench --measure-all-memory          peak memory of Measure All, in a fresh process

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QtGlobal>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <vector>

#include "app/application.h"
#include "bench/autolength_bench.h"
#include "bench/bench_support.h"
#include "bench/measure_all_bench.h"
#include "bench/memory_probe.h"
#include "bench/scan_inputs.h"
#include "platform/system_memory.h"

int main(int argc, char** argv) {
    // As the program's own main() does.
    returnFreedMemoryPromptly();
    // No window system needed, and no window appears on a desktop.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc >= 2 && std::strcmp(argv[1], "--memory") == 0)
        return runMemoryProbe(argc, argv);
    if (argc == 2 && std::strcmp(argv[1], "--autolength-memory") == 0)
        return runAutoLengthMemoryProbe();
    if (argc == 2 && std::strcmp(argv[1], "--measure-all-memory") == 0)
        return runMeasureAllMemoryProbe();
    if (argc == 3 && std::strcmp(argv[1], "--input-body") == 0) {
        // Where bench/real_peak.py presses in Auto Length.
        try {
            const QPoint at = longestSpecimen(scanInput(argv[2]));
            std::printf("%d,%d\n", at.x(), at.y());
            return 0;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "lm_bench: %s\n", e.what());
            return 2;
        }
    }
    if (argc == 3 && std::strcmp(argv[1], "--input-file") == 0) {
        // For measurements outside this process (bench/real_peak.py).
        try {
            if (std::strcmp(argv[2], "Scan2000") == 0) {
                // The 139 Mpx scan with 2000 animals: a Gui application for its pictures.
                QGuiApplication gui(argc, argv);
                std::printf("%s\n", qPrintable(scan2000File()));
                return 0;
            }
            std::printf("%s\n", qPrintable(scanFile(scanInput(argv[2]))));
            return 0;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "lm_bench: %s\n", e.what());
            return 2;
        }
    }

    // Three repetitions of each case, all cases' in random turn, unless asked otherwise: other
    // work on the machine then falls on all alike, and each timing's median stands beside its
    // floor's.
    std::vector<char*> args(argv, argv + argc);
    static char repetitions[] = "--benchmark_repetitions=3";
    static char interleaving[] = "--benchmark_enable_random_interleaving=true";
    const auto given = [&](const char* flag) {
        return std::any_of(args.begin() + 1, args.end(), [&](const char* arg) {
            return std::strncmp(arg, flag, std::strlen(flag)) == 0;
        });
    };
    if (!given("--benchmark_repetitions"))
        args.insert(args.begin() + 1, repetitions);
    if (!given("--benchmark_enable_random_interleaving"))
        args.insert(args.begin() + 1, interleaving);
    argc = static_cast<int>(args.size());
    args.push_back(nullptr);
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Application app(argc, argv);
    registerPictureBenchmarks();
    registerClickBenchmarks();
    registerFileBenchmarks();
    registerUndoBenchmarks();
    registerStatisticsBenchmarks();
    registerAutoLengthBenchmarks();
    registerZoomBenchmarks();
    registerBatchBenchmarks();
    registerRulerBenchmarks();
    registerMeasureAllBenchmarks();
    registerMeasureAllWindowBenchmarks();
    registerPressLatencyBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    stopProgram();
    benchmark::Shutdown();
    return 0;
}
