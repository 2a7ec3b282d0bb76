#pragma once
// What "Load Picture" makes of the file chosen in its dialog: whether there is a picture to show,
// and the full-size picture the file leaves behind, which some failures replace too.

#include <QImage>
#include <QString>
#include <functional>
#include <optional>

#include "bitmap/jpeg_image.h"
#include "calibration/picture_resolution.h"
#include "platform/system_memory.h"

class QIODevice;

struct PictureFile {
    // The file held a picture that decoded: `bitmap` holds it, to be shown.
    bool loaded = false;
    // The new full-size picture, when the file replaces the one there was: the decoded picture;
    // after a failure, white of the header's size for data that does not decode, and empty for
    // an empty file or a picture too large to hold. nullopt keeps the picture there was (a file
    // that cannot be opened or read, or is no JPEG).
    std::optional<QImage> bitmap;
    // The resolution the file states, for a picture that loaded (otherwise NotStated): what
    // "Calibrate from Resolution" offers.
    PictureResolution resolution{};
};

// Reads the file at `path` and decodes it as a JPEG into a 24-bit bitmap. A device, a pipe, or a
// file larger than the memory available is refused unread. `availableMemory` gives the bytes the
// machine has free, asked for before the file is opened and again before decoding (negative:
// unknown, no limit).
PictureFile readPictureFile(const QString& path,
                            const std::function<qint64()>& availableMemory = availableMemoryBytes);

// The same from `file`, opened at its start: read a block at a time while it decodes, and no
// further than the size it has now, so that bytes appended meanwhile are never waited for. A
// file that shrinks meanwhile ends early, as a truncated one; a read error keeps the picture
// there was. Decoded within `limits` (the program's unless given).
PictureFile readPictureFile(QIODevice& file, const std::function<qint64()>& availableMemory,
                            const DecodeLimits& limits = {});
