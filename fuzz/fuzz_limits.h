#pragma once
// What one input of fuzz_jpeg_picture may take: a fixed memory budget instead of what the machine
// has free. Its limits of decoding work are the program's own (JpegReader::kWorkBudget and
// kMaxPasses): a picture that fits in this memory has some 200 000 blocks at most, so 500 passes
// over it stay far below the work budget, and the pass limit is what ends a file of very many
// scans, as it is in the program for every picture under 3.3 million blocks (200 megapixels of
// grey). The worst such file, 500 empty passes over the largest progressive grey picture that
// fits, takes under two seconds in the instrumented target.

#include <QtGlobal>

constexpr qint64 kFuzzMemoryBytes = qint64(64) << 20;
