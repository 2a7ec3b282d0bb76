#pragma once
// What one input of fuzz_jpeg_picture may take: the program's limits, scaled down to the small
// pictures a fuzzer makes, so that each input costs milliseconds and a campaign runs a million
// of them within the hour. What is fuzzed is how the limits decide, not how large they are.
//
// Each side is divided by kFuzzSideScale: the largest picture (2^30 pixels in the program) and
// the work budget (500 passes over the largest scan people make, A4 at 1200 dpi) by its square,
// to 2^18 pixels (512 x 512) and 500 passes over A4 at 1200 / 64 dpi (155 x 219). The pass limit,
// relative to the picture, stays 500. So, as in the program, the pass limit ends a file of very
// many scans over a picture smaller than that A4, and the work budget one over a larger picture.
// The memory free is a fixed budget instead of what the machine has: 1 MiB, less than the
// bitmaps of the largest picture (7 bytes a pixel up to 1000 x 650: the 24-bit picture and its
// 32-bit reduced copy; 1.8 MB at 512 x 512), so that either check may refuse a picture, and
// libjpeg's coefficient store of a progressive file is held to what the bitmaps leave, as in the
// program.

#include <QtGlobal>

#include "bitmap/jpeg_image.h"

constexpr qint64 kFuzzSideScale = 64;
constexpr DecodeLimits kFuzzLimits{
    DecodeLimits{}.maxPixels / (kFuzzSideScale * kFuzzSideScale),
    DecodeLimits{}.workBudget / (kFuzzSideScale * kFuzzSideScale),
    DecodeLimits{}.passLimit,
};
constexpr qint64 kFuzzMemoryBytes = qint64(1) << 20;
