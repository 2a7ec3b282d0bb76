#pragma once
// The scale a scanner preset's whole pixels per millimetre stand for, as far as the program can
// know it: from the resolution the picture states, or from a resolution in the preset's name
// ("Flatbed 300 dpi").

#include <QString>
#include <cstdint>
#include <optional>

#include "calibration/picture_resolution.h"

// The dots per inch a preset's name states: a number (digits, with "." or "," before decimals)
// followed by "dpi" or "ppi", any case, a blank or "-" between them allowed ("Flatbed 300 dpi",
// "Epson 2400dpi", "Scan 1200-DPI"). nullopt when the name states none, or states two different
// ones.
std::optional<double> dpiInPresetName(const QString& name);

struct PresetScale {
    enum class From { Picture, Name };
    double pixelsPerMm = 0;
    double dpi = 0;
    From from = From::Picture;
};

// What the preset `name` with `pixelsPerMm` stands for: the picture's stated resolution when it
// offers one, else the dpi in the name; each only when the preset's number is its whole number
// rounded up or down (less than 1 px/mm apart), since otherwise the preset is meant for a scale
// other than this one and nothing can be said of its rounding. The picture comes first: it says
// what this very scan is, the name what a scanner setting was meant to be.
std::optional<PresetScale> presetStandsFor(const QString& name, std::int32_t pixelsPerMm,
                                           const PictureResolution& picture);
