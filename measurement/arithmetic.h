#pragma once
// The formulas of measuring, each in one place: they must come out to the pixel and to the
// hundredth of a millimetre exactly as users' earlier results did.

#include <cstdint>
#include <vector>

struct tanimal;

// Length in whole pixels added by a segment of extent (dx, dy).
std::int32_t segmentLength(std::int32_t dx, std::int32_t dy);

// Size in millimetres, to two decimals, of `pixels` at `pixelsPerMm`.
// Throws Error for a calibration of 0 (division by zero, or invalid operation for 0 / 0).
double sizeInMm(std::int32_t pixels, std::int32_t pixelsPerMm);

// The same for `pixels` of a picture at scale `scaleNow` (full-size pixels per displayed pixel)
// with a calibration made at scale `scaleOfCalibration`: pixels x scaleNow / (pixelsPerMm x
// scaleOfCalibration), to two decimals. At equal scales exactly sizeInMm(pixels, pixelsPerMm).
double sizeInMm(std::int32_t pixels, std::int32_t pixelsPerMm, double scaleNow,
                double scaleOfCalibration);

// Whole pixels of a view at `scale` (full-size pixels per displayed pixel) that a length of
// `fullSizePixels` covers, cut toward zero as a click's segment is.
std::int32_t viewPixels(double fullSizePixels, double scale);

// Size in millimetres, to two decimals, of a length of `fullSizePixels` of the scan at a
// calibration of `pixelsPerMm` made at `scaleOfCalibration`. Throws Error for a calibration of 0,
// as sizeInMm does.
double sizeInMmOfScan(double fullSizePixels, std::int32_t pixelsPerMm, double scaleOfCalibration);

// Size in millimetres, to two decimals, of a length of `fullSizePixels` of the scan at an exact
// calibration of `pixelsPerMm` pixels of the scan. Throws Error for a calibration of 0, as
// sizeInMm does.
double sizeInMmAtExact(double fullSizePixels, double pixelsPerMm);

// The mean length of reference records, unrounded.
double referencesMean(const std::vector<tanimal>& references);

// The calibration from reference records: their mean length rounded to whole pixels.
std::int32_t calibrationFromReferences(const std::vector<tanimal>& references);
