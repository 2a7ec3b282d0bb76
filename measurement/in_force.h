#pragma once
// What is in force for the next click, in words for the user: the mode the flags make (a pending
// calibration or a counting mode left on shown as what they do) and the calibration sizes use.

#include <QString>

#include "measurement/measurement_state.h"

// The mode a click is processed in, as the flags combine; a mode click processing does not know
// (Auto Length) as chosen.
Mode effectiveMode(const MeasurementState& state);

// "Mode: Series Measurement, object 3: click its first end", and the like: the text of the
// effective mode's row.
QString modeText(const MeasurementState& state);

// "Calibration: 24 px/mm of the scan, preset Flatbed 600 dpi"; "Calibration: 11 px/mm in the 2x
// reduced view = 22 px/mm of the scan, measured"; "Calibration: none: sizes are not computed".
QString calibrationText(const MeasurementState& state);
