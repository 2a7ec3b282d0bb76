#pragma once
// The pictures the benchmarks load: scan-like sheets (paper grain, shading, dark specimens, a
// millimetre ruler, rows of handwriting) encoded by libjpeg at quality 90, written once into a
// cache directory and reused by later runs.

#include <QPoint>
#include <QString>
#include <vector>

struct ScanInput {
    const char* name;  // as it appears in benchmark names
    int width;
    int height;
    bool grey;
    // Loaded, reduced and switched by the picture benchmarks; the largest only serves the zoom's
    // sweep of picture sizes, its load (1.2 GB) being of no other interest.
    bool timedLoad = true;
};

// 1024 x 768, A4 at 600 dpi, A4 at 1200 dpi, A4 at 600 dpi in grey, and A3 at 1440 dpi
// (400 Mpx).
const std::vector<ScanInput>& scanInputs();
const ScanInput& scanInput(const char* name);

// Path of the cached JPEG of `input`, made first if it is not there yet. Throws
// std::runtime_error when it cannot be written.
QString scanFile(const ScanInput& input);

// The middle of the longest of the dark specimens on the sheet of `input`, in its pixels.
QPoint longestSpecimen(const ScanInput& input);

// Where the cached files live: $LM_BENCH_INPUTS, or the directory the build chose.
QString inputDirectory();
