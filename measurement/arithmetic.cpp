/*
 * Turns pixel extents into whole lengths, and lengths into millimetres by dividing by a
 * calibration. Pixel lengths are cut toward zero, while millimetres and the calibration are
 * rounded to nearest. The size functions first refuse a calibration of 0, then work in long double
 * and round once at the end. The precision of each step is part of the result, so reordering or
 * merging steps can change the last digit.
 */
#include "measurement/arithmetic.h"

#include <cmath>
#include <cstdlib>

#include "measurement/tanimal.h"
#include "platform/error.h"

std::int32_t segmentLength(std::int32_t dx, std::int32_t dy) {
    // A segment along one axis needs no root and stays exact. Widening to 64 bits first lets llabs
    // take even the lowest int32.
    if (dx == 0 || dy == 0) {
        const std::int64_t sum = std::llabs(dx) + std::llabs(dy);
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(sum));
    }
    // dx^2 is rounded to single precision, dy^2 is not; the sum and the root are extended.
    const float fdx = static_cast<float>(dx);
    const float fdy = static_cast<float>(dy);
    // Storing the square in a float is what rounds it: for dx = 4097 it becomes 16785408 instead
    // of 16785409. The same dy keeps its exact square, so swapping dx and dy can change the sum.
    const float dx2 = fdx * fdx;
    const long double sum = static_cast<long double>(dx2) +
                            static_cast<long double>(fdy) * static_cast<long double>(fdy);
    // Cut, not rounded: (1, 1) has the root 1.41 and counts as 1.
    return static_cast<std::int32_t>(std::truncl(std::sqrt(sum)));
}

namespace {

// A length over a calibration of 0 is a floating-point error, never an infinity or a NaN.
void refuseZeroCalibration(bool lengthIsZero, long double pixelsPerMm) {
    if (pixelsPerMm == 0) {
        throw Error(lengthIsZero ? QStringLiteral("Invalid floating point operation")
                                 : QStringLiteral("Floating point division by zero"));
    }
}

double toHundredths(long double millimetres) {
    return static_cast<double>(std::nearbyint(millimetres * 100.0L) / 100.0L);
}

}  // namespace

double sizeInMm(std::int32_t pixels, std::int32_t pixelsPerMm) {
    refuseZeroCalibration(pixels == 0, pixelsPerMm);
    return toHundredths(static_cast<long double>(pixels) / static_cast<long double>(pixelsPerMm));
}

double sizeInMm(std::int32_t pixels, std::int32_t pixelsPerMm, double scaleNow,
                double scaleOfCalibration) {
    // Equal scales would cancel, but multiplying and dividing by them could round differently, so
    // they are left out.
    if (scaleNow == scaleOfCalibration)
        return sizeInMm(pixels, pixelsPerMm);
    refuseZeroCalibration(pixels == 0, pixelsPerMm);
    // 100 pixels at scale 2, with 10 pixels per mm calibrated at scale 1, give 200 / 10 = 20 mm.
    return toHundredths(
        static_cast<long double>(pixels) * static_cast<long double>(scaleNow) /
        (static_cast<long double>(pixelsPerMm) * static_cast<long double>(scaleOfCalibration)));
}

// `scale` must not be 0 and the quotient must fit 32 bits. 101 full-size pixels at scale 2 give
// 50.
std::int32_t viewPixels(double fullSizePixels, double scale) {
    return static_cast<std::int32_t>(
        std::truncl(static_cast<long double>(fullSizePixels) / static_cast<long double>(scale)));
}

double sizeInMmOfScan(double fullSizePixels, std::int32_t pixelsPerMm, double scaleOfCalibration) {
    refuseZeroCalibration(fullSizePixels == 0, pixelsPerMm);
    return toHundredths(
        static_cast<long double>(fullSizePixels) /
        (static_cast<long double>(pixelsPerMm) * static_cast<long double>(scaleOfCalibration)));
}

// The calibration already counts pixels of the scan, so no scale enters.
double sizeInMmAtExact(double fullSizePixels, double pixelsPerMm) {
    refuseZeroCalibration(fullSizePixels == 0, pixelsPerMm);
    return toHundredths(static_cast<long double>(fullSizePixels) /
                        static_cast<long double>(pixelsPerMm));
}

double referencesMean(const std::vector<tanimal>& references) {
    // Without references the mean is 0, and so is the calibration made from it, which the size
    // functions refuse by throwing.
    if (references.empty())
        return 0;
    double sum = 0;
    for (const tanimal& r : references)
        sum += r.length;
    return sum / static_cast<double>(references.size());
}

// Halves go to the even neighbour by default: a mean of 10.5 gives 10, one of 11.5 gives 12.
std::int32_t calibrationFromReferences(const std::vector<tanimal>& references) {
    return static_cast<std::int32_t>(std::nearbyint(referencesMean(references)));
}
