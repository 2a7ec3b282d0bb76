#pragma once
// The words of the exact calibrations and of the warning where a whole number rounds: what the
// line under the picture says of a ruler or a stated resolution put in force, why a picture
// offers no resolution, and what the whole number of a Standard or a preset costs.

#include <QString>

#include "calibration/picture_resolution.h"
#include "measurement/measurement_state.h"

// "from the ruler (190 ticks, ± 0.02 %)": `ticks` read, `uncertainty` a share of the pitch
// (0.0002), given to one significant digit; `divisionMm` the ruler's division (1 for millimetres,
// 25.4 / 16 or 2.54 for an inch ruler in sixteenths or tenths).
QString rulerNote(int ticks, double uncertainty, double divisionMm);

// "2400 dpi", "945 dots per cm": a resolution as its picture states it.
QString resolutionText(const PictureResolution& resolution);
// "from its 2400 dpi": the note of a calibration from it.
QString resolutionNote(const PictureResolution& resolution);

// Why a calibration cannot be taken from `resolution`: "the picture states no resolution", "the
// picture's 72 dpi is what cameras write, not a scan's", and the like; empty when it is offered.
QString resolutionWithheld(const PictureResolution& resolution);

// What the whole number in force costs, when it misses the scale it stands for by more than
// 0.5 %: `text` says so and suggests the fix ("rounded by 9 %: calibrate at Full Size, zoomed in,
// or from the ruler"), `detail` says what it stands for and what it does to sizes. Both empty
// when there is nothing to warn of: no calibration, an exact one, a whole number close enough, or
// a preset whose scale nothing tells.
struct RoundingWarning {
    QString text;
    QString detail;

    bool warns() const { return !text.isEmpty(); }
};
// For the calibration in force in `state`, with the picture on display stating `picture` (a
// preset's scale is the picture's resolution or the dpi in its name).
RoundingWarning roundingWarning(const MeasurementState& state, const PictureResolution& picture);
