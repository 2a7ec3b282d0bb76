// The program's handlers timed in-process on the offscreen platform, beside bare libjpeg.
//
//     lm_bench [Google Benchmark flags]      the benchmarks
//     lm_bench --memory [<input name>]       peak memory after one load, in a fresh process
//     lm_bench --input-file <input name>     the path of an input picture, made if need be
//                                            (Scan2000: the 139 Mpx scan with 2000 animals)
//     lm_bench --autolength-memory           peak memory of Auto Length presses, in a fresh process
//     lm_bench --measure-all-memory          peak memory of Measure All, in a fresh process

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QtGlobal>
#include <cstdio>
#include <cstring>
#include <exception>

#include "app/application.h"
#include "bench/autolength_bench.h"
#include "bench/bench_support.h"
#include "bench/measure_all_bench.h"
#include "bench/memory_probe.h"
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
    benchmark::RunSpecifiedBenchmarks();
    stopProgram();
    benchmark::Shutdown();
    return 0;
}
