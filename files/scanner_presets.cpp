/*
 * Parses preset lines into a list of scanners and looks up a chosen name in it. The pane is loaded
 * first and then parsed line by line, so entry i of the list belongs to line i of the pane.
 */
#include "files/scanner_presets.h"

#include "platform/convert.h"

void readScannerPresets(const QString& path, MemoText& memo, std::vector<TScanner>& scanners,
                        const std::function<void(const QString&)>& addChooserItem) {
    memo.loadFromFile(path);
    readScannerPresetLines(memo, scanners, addChooserItem);
}

void readScannerPresetLines(const MemoText& memo, std::vector<TScanner>& scanners,
                            const std::function<void(const QString&)>& addChooserItem) {
    scanners.assign(static_cast<std::size_t>(memo.lineCount()), TScanner{});
    for (int i = 0; i < memo.lineCount(); ++i) {
        const QString line = memo.line(i);
        TScanner& scanner = scanners[static_cast<std::size_t>(i)];
        const qsizetype separator = line.indexOf(u';');
        QString numberText;
        if (separator >= 0) {
            scanner.Name = line.left(separator);
            numberText = line.mid(separator + 1);
            // "A;24;" leaves "24;" after the first separator and gives 24, but "A;1;2" gives 12,
            // as the digits close up.
            numberText.remove(u';');
        } else {
            scanner.Name = line;  // no number at all: strToInt rejects the empty text
        }
        // Converted after the name is stored and before the chooser gets it, so a rejected line is
        // never offered. A blank line is rejected too.
        scanner.pixel_pro_mm = strToInt(numberText);
        addChooserItem(scanner.Name);
    }
}

std::optional<std::int32_t> presetCalibration(const std::vector<TScanner>& scanners,
                                              const QString& chooserText) {
    std::optional<std::int32_t> calibration;
    // Every entry is compared, so of two equal names the later wins.
    for (const TScanner& scanner : scanners) {
        if (scanner.Name == chooserText)
            calibration = scanner.pixel_pro_mm;
    }
    return calibration;
}
