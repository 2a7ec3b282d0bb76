#pragma once
// What a calibration in whole pixels per millimetre costs against the scale it stands for: the
// mean of a Standard's references, or the resolution behind a scanner preset.

#include <cstdint>

// A whole number that misses its scale by more than this share is worth a warning: 0.5 %.
inline constexpr double kRoundingTolerance = 0.005;

struct CalibrationRounding {
    std::int32_t whole = 0;  // the calibration in force, px/mm
    double exact = 0;        // the scale it stands for, px/mm
    // (whole - exact) / exact: -0.089 for 4 against 4.39, +0.016 for 12 against 11.81. Sizes
    // come out exact / whole times their true value, too large for a negative miss.
    double miss = 0;
    bool warns = false;  // |miss| > kRoundingTolerance
};

// `whole` against `exact`. A scale that is not a positive finite number says nothing: miss 0, no
// warning.
CalibrationRounding calibrationRounding(std::int32_t whole, double exact);
