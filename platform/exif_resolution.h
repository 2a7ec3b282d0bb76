#pragma once
// The resolution an EXIF block states for its main picture: XResolution, YResolution and
// ResolutionUnit of the first image directory, read from the block's TIFF data.

#include <QByteArrayView>
#include <optional>

struct ExifResolution {
    double x = 0;  // pixels per unit across, > 0
    double y = 0;  // and down, > 0
    // ResolutionUnit: 1 no absolute unit, 2 inch, 3 centimetre; 2 where the tag is absent, as
    // EXIF defines, with unitStated false.
    int unit = 2;
    bool unitStated = false;

    friend bool operator==(const ExifResolution&, const ExifResolution&) = default;
};

// From the TIFF data of an EXIF block (what follows "Exif\0\0"), in either byte order. nullopt
// when the data is malformed where these fields are (a header, directory or value outside the
// bytes, a wrong type, a zero numerator or denominator), when either resolution is missing, or
// when the unit is none of the three. Reads one directory and three values, each within the
// bytes given: no input can make it loop or read out of bounds.
std::optional<ExifResolution> exifResolution(QByteArrayView tiff);
