#pragma once
// Measure All on the 139 Mpx scan with 2000 animals of known length added to its paper
// (registered by registerMeasureAllBenchmarks): the whole sheet measured, beside OpenCV's own
// threshold and connected components over the same picture and beside a peer pipeline in Python;
// 100 000 specks; how soon a cancel is obeyed; and the memory it takes beyond the picture.

// `lm_bench --measure-all-memory`: in a process of its own, the sheet, then Measure All on it;
// prints one JSON object with the resident size before and the peak during (VmHWM, reset just
// before). Returns 0, or 2 on failure.
int runMeasureAllMemoryProbe();

#include <benchmark/benchmark.h>
#include <QString>
#include <vector>

#include "support/body_sheet.h"

// The floor of Measure All on `picture`: OpenCV's grey conversion, Otsu's threshold and
// connected components with their boxes, timed by hand each iteration, their count a counter.
void thresholdAndLabelFloor(benchmark::State& state, const QImage& picture);

// The benchmark's scan `input` as "Load Picture" decodes it.
QImage decodedScan(const char* input);
// `recipe` drawn on `scan`'s paper where nothing else lies (its specimens, writing and ruler are
// kept clear of).
BodySheet animalsOnScan(QImage scan, const SheetRecipe& recipe);
// `picture` (RGB888) as a JPEG file of quality 90 at `path`.
void writeSheetJpeg(const QString& path, const QImage& picture);

// The 139 Mpx scan with 2000 animals of known length, and which of them are what.
struct Scan2000 {
    BodySheet sheet;
    std::vector<int> singles, copepods, paired;  // indices of the animals by what they are
};
const Scan2000& scan2000();
// The same sheet as a JPEG file (quality 90), made once and kept with the other inputs: what the
// program loads for Measure All's benchmarks in the windows and bench/real_peak.py.
QString scan2000File();

// The share (per cent) of `group` measured within its tolerance, each animal's length taken as
// the one nearest its true length of those pressed on it (`press`, `length` of each object).
struct Scan2000Accuracy {
    double singlesFound = 0, singlesWithin = 0, singlesMedianError = 0, copepodsWithin = 0,
           pairedWithin = 0;
};
Scan2000Accuracy scan2000Accuracy(const std::vector<std::pair<QPointF, double>>& measured);
