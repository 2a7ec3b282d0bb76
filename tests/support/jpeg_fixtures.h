#pragma once
// JPEG files made at test time with libjpeg: colour, grey, CMYK, progressive, and damaged variants.
// Every encoder throws std::runtime_error if libjpeg fails.

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <functional>

#include "tests/support/test_files.h"

// Width x height, pixel (x, y) from `pixel` as 0xRRGGBB, stored as YCbCr (baseline, or progressive
// with libjpeg's standard scan script).
QByteArray encodeRgbJpeg(int width, int height, const std::function<quint32(int x, int y)>& pixel,
                         int quality = 90, bool progressive = false);

// The same, its JFIF marker stating a resolution: `densityUnit` 1 for dots per inch, 2 for dots
// per cm (0: only an aspect ratio), `density` across and down.
QByteArray encodeRgbJpegStating(int width, int height,
                                const std::function<quint32(int x, int y)>& pixel, int densityUnit,
                                int density);

// One grey channel.
QByteArray encodeGreyJpeg(int width, int height, const std::function<quint8(int x, int y)>& grey,
                          int quality = 90);

// Adobe-style four-channel JPEG from 0xCCMMYYKK values, stored as given (no inversion): as CMYK,
// or, with `asYcck`, transformed to YCCK by libjpeg.
QByteArray encodeCmykJpeg(int width, int height, const std::function<quint32(int x, int y)>& cmyk,
                          int quality = 95, bool asYcck = false);

// A valid progressive colour JPEG (YCbCr, colour subsampled 2 x 2) of 570 scans, each in order of
// a valid progression: for each of three passes of successive approximation (the low bit 2,
// then 1, then 0), one scan of the DC coefficients of all three components, then one scan of
// each AC coefficient of each component on its own: 3 x (1 + 3 x 63) scans.
QByteArray refinedScansJpeg(int width, int height,
                            const std::function<quint32(int x, int y)>& pixel);
inline constexpr int kRefinedScans = 3 * (1 + 3 * 63);

// `jpeg` cut inside its entropy-coded data: keeps everything up to the end of the first scan
// header, then `keepFraction` (0..1) of the bytes between there and the final EOI marker.
QByteArray truncatedJpeg(const QByteArray& jpeg, double keepFraction);

// A 48 x 32 progressive JPEG whose header reads but whose decoding fails fatally: the header of
// its second scan claims a spectral band ending at coefficient 64 (there are 0..63), which libjpeg
// rejects with "Invalid progressive parameters" when it reaches that scan.
QByteArray undecodableJpeg();

// A few hundred bytes: a grey-scale header claiming width x height (0..65535; libjpeg itself
// refuses a side of 0 or over 65500 when it reads the header), ending right after the first scan
// header, with no scan data. `progressive` makes it the header of a progressive file, which
// libjpeg decodes through a coefficient store of the whole picture (2 bytes a pixel here).
QByteArray bombJpegHeader(int width, int height, bool progressive = false);

// The progressive header of bombJpegHeader(width, height, true) followed by its first scan header
// `scans` times over and an end marker: a file of about 10 bytes a scan in which libjpeg passes
// over the whole picture once for every scan, although no scan holds any data.
QByteArray manyScansJpeg(int width, int height, int scans);
