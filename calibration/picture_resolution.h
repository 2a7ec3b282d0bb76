#pragma once
// The resolution a JPEG states for its pixels (its JFIF density, or its EXIF resolution), and
// whether it is one a calibration can be taken from.

#include <optional>

#include "platform/exif_resolution.h"
#include "platform/jpeg_reader.h"

inline constexpr double kMillimetresPerInch = 25.4;

// Pixels per millimetre of a resolution in dots per inch: dpi / 25.4.
double pixelsPerMmFromDpi(double dpi);
// Pixels per millimetre of a resolution in dots per centimetre: dots / 10.
double pixelsPerMmFromDotsPerCm(double dotsPerCm);

struct PictureResolution {
    enum class Verdict {
        Offered,     // a resolution a calibration can be taken from
        NotStated,   // no JFIF density with a unit (or only libjpeg's 1:1), no EXIF resolution
        NoUnit,      // stated without an absolute unit: JFIF unit 0, EXIF ResolutionUnit 1
        Default,     // 72 or 96 dpi (within 1.5 %): what cameras and programs write unasked
        Unequal,     // across and down differ by more than 0.1 %: no one scale for a length
        OutOfRange,  // below 10 or above 10 000 000 dpi (a density of 0 among them)
    };
    enum class Source { None, Jfif, Exif };
    enum class Unit { None, Inch, Centimetre };

    Verdict verdict = Verdict::NotStated;
    Source source = Source::None;  // where the values below come from; None for NotStated
    Unit unit = Unit::None;
    double x = 0;  // dots per unit across, as the file states it
    double y = 0;  // and down

    bool offered() const { return verdict == Verdict::Offered; }
    // The resolution across in dots per inch, and in pixels per millimetre (0 without a unit).
    double dpi() const;
    double pixelsPerMm() const;
};

// What a JPEG's header says of its resolution. The JFIF density comes first when it is one to
// offer, as the marker the encoder of these very pixels wrote; the EXIF resolution, which
// editors often copy unchanged from the original, second. When neither is offered, the verdict
// is the first that says more than NotStated, the JFIF one first.
PictureResolution statedResolution(const JpegDensity& jfif,
                                   const std::optional<ExifResolution>& exif);
