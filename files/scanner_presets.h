#pragma once
// The scanner presets file: one "name;pixels per millimetre" line per scanner setting, read once
// at start-up into the text pane and the scanner chooser, and the calibration a chosen name puts
// in force.

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/memo_text.h"

struct TScanner {
    QString Name;
    std::int32_t pixel_pro_mm = 0;

    friend bool operator==(const TScanner&, const TScanner&) = default;
};

// Reads the presets file at `path` into `memo`, then one entry of `scanners` per line of it: the
// name is everything before the first ';', the number everything after it with further ';'
// dropped. Each line read without fault is offered to `addChooserItem`. A file that cannot be
// opened throws the file-open error and changes nothing else; a number strToInt rejects throws
// its error and stops reading, leaving that line's entry with its name and 0 and the entries
// after it empty.
void readScannerPresets(const QString& path, MemoText& memo, std::vector<TScanner>& scanners,
                        const std::function<void(const QString&)>& addChooserItem);

// The same reading of a file already in the pane: one entry of `scanners` per line of `memo`.
// Throws strToInt's error at the first rejected number, as above.
void readScannerPresetLines(const MemoText& memo, std::vector<TScanner>& scanners,
                            const std::function<void(const QString&)>& addChooserItem);

// The calibration a chooser text puts in force: every entry compared in order with the text
// exactly (case and blanks count); the last equal entry's pixel_pro_mm, or nullopt if none.
// An empty text matches entries with empty names.
std::optional<std::int32_t> presetCalibration(const std::vector<TScanner>& scanners,
                                              const QString& chooserText);
