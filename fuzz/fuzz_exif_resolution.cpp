// An EXIF block's TIFF data from any bytes, as the picture load reads the block it kept: the
// resolution of its first directory or nothing, never a read outside the bytes (the sanitizers
// watch every read), and what it gives is one a decision can be taken on.

#include <QByteArrayView>
#include <cmath>
#include <cstdint>
#include <optional>

#include "calibration/picture_resolution.h"
#include "fuzz/fuzz_check.h"
#include "platform/exif_resolution.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<ExifResolution> r =
        exifResolution(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!r)
        return 0;
    FUZZ_CHECK(r->x > 0 && r->y > 0 && std::isfinite(r->x) && std::isfinite(r->y));
    FUZZ_CHECK(r->unit >= 1 && r->unit <= 3);
    FUZZ_CHECK(r->unitStated || r->unit == 2);
    const PictureResolution stated = statedResolution({}, r);
    FUZZ_CHECK(stated.source == PictureResolution::Source::Exif);
    if (stated.offered())
        FUZZ_CHECK(stated.pixelsPerMm() > 0 && std::isfinite(stated.pixelsPerMm()));
    return 0;
}
