#pragma once
// What one input of fuzz_jpeg_picture may take: a fixed memory budget instead of what the machine
// has free, and a budget of decoding work far below the program's, so that no input keeps the
// instrumented target busy for more than a fraction of a second.

#include <QtGlobal>

constexpr qint64 kFuzzMemoryBytes = qint64(64) << 20;
// 500 passes over a picture of 1000 x 1000 grey pixels (125 x 125 blocks).
constexpr qint64 kFuzzWorkBlocks = qint64(500) * 125 * 125;
