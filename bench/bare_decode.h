#pragma once
// The floor the program's load is measured against: libjpeg alone, with nothing of the program
// in the way.

#include <QString>
#include <cstdint>

struct BareDecodeResult {
    int width = 0;
    int height = 0;
    std::uint64_t checksum = 0;  // of a few decoded bytes, so that no decoding can be skipped
};

// Reads the whole file and decodes it to 8-bit R,G,B (grey files too, as the program needs them)
// into one plain full-size buffer allocated for it, as any program that keeps the picture must.
// Throws std::runtime_error when the file cannot be read or decoded.
BareDecodeResult decodeIntoFullBuffer(const QString& path);

// The same decoding into one reused row: libjpeg's own cost without the first touch of fresh
// memory for the picture.
BareDecodeResult decodeIntoOneRow(const QString& path);
