/*
 * Measures how far a whole-number calibration lies from its exact scale, as a signed share of that
 * scale.
 */
#include "calibration/calibration_rounding.h"

#include <cmath>

CalibrationRounding calibrationRounding(std::int32_t whole, double exact) {
    CalibrationRounding r{whole, exact, 0, false};
    if (!std::isfinite(exact) || exact <= 0)
        return r;
    r.miss = (whole - exact) / exact;
    r.warns = std::abs(r.miss) > kRoundingTolerance;
    return r;
}
