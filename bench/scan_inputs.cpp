/*
 * Draws artificial scan sheets row by row and keeps them as JPEG files for the benchmarks to load.
 * scanFile is the way in: it returns the cached path, and when no such file exists encodeSheet
 * first hands the rows of a SheetPainter to the JPEG writer. The specimens come from a constant
 * seed and each row's noise from its row number, so a sheet depends on its width and height alone.
 * That lets longestSpecimen work out a position without opening the picture, provided the cached
 * file was drawn by the same code.
 */
#include "bench/scan_inputs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#include "support/jpeg_writer.h"
#include "support/xorshift.h"

namespace {

// Bump when the drawing changes, so that stale cached files are not measured.
constexpr int kContentVersion = 1;
// Part of the cached file's name, so another quality makes new files and leaves the old ones
// unused.
constexpr int kQuality = 90;

// Kept as int so that shading and noise can be added before clampByte brings the sum into a byte.
struct Rgb {
    int r, g, b;
};

// A specimen: an ellipse with a darker, mottled body.
struct Specimen {
    // Centre and half axes, in pixels of the sheet.
    double cx, cy, rx, ry;
    Rgb body;
};

unsigned char clampByte(int v) {
    return static_cast<unsigned char>(std::clamp(v, 0, 255));
}

// Draws the sheet one row at a time, so that even the 139 Mpx picture needs no full buffer.
class SheetPainter {
public:
    SheetPainter(int width, int height) : width_(width), height_(height) {
        // Features scale with the resolution: 4960 pixels across is A4 at 600 dpi.
        pixelsPerMm_ = width / 210.0;
        // The sine depends on the column alone, so it is worked out once here and reused by every
        // row.
        columnShade_.resize(static_cast<std::size_t>(width));
        for (int x = 0; x < width; ++x)
            columnShade_[static_cast<std::size_t>(x)] = std::sin(x / (13.0 * pixelsPerMm_));
        XorShift random(20240611u);
        const auto uniform = [&](double lo, double hi) {
            return lo + (hi - lo) * (random.next() % 100000) / 100000.0;
        };
        // Specimens spread over the sheet above the ruler, a few millimetres to a few centimetres.
        const int count = 36;
        // The order of the random draws is part of the drawing: adding, dropping or swapping one
        // moves the specimens drawn after it, and files already cached would no longer match
        // longestSpecimen.
        for (int i = 0; i < count; ++i) {
            const double cx = uniform(0.08, 0.92) * width;
            const double cy = uniform(0.06, 0.78) * height;
            const double length = uniform(3, 30) * pixelsPerMm_;
            const bool lying = random.next() % 2 == 0;
            // The long axis is 3.5 times the short one. At 4960 pixels across, a lying specimen of
            // 30 mm is about 708 pixels long, with half axes of 354 and 101.
            const double rx = lying ? length / 2 : length / 7;
            const double ry = lying ? length / 7 : length / 2;
            const Rgb body{static_cast<int>(uniform(40, 90)), static_cast<int>(uniform(30, 60)),
                           static_cast<int>(uniform(20, 45))};
            specimens_.push_back({cx, cy, rx, ry, body});
        }
    }

    // Row y as R,G,B triplets into `rgb` (width * 3 bytes).
    void paintRow(int y, unsigned char* rgb) {
        // Seeding from the row number makes a row come out the same whatever was painted before
        // it; the unsigned product may wrap.
        XorShift grain(static_cast<std::uint32_t>(y) * 2654435761u + 12345u);
        // Between -7 and 3. Multiplied by one plus a sine below, it shifts the paper by -14 to 6,
        // darker towards the bottom of the sheet.
        const double rowShade = 3.0 * std::cos(y / (11.0 * pixelsPerMm_)) - 4.0 * y / height_;
        for (int x = 0; x < width_; ++x) {
            const int v =
                static_cast<int>(rowShade * columnShade_[static_cast<std::size_t>(x)] + rowShade);
            rgb[3 * x] = clampByte(236 + v);
            rgb[3 * x + 1] = clampByte(231 + v);
            rgb[3 * x + 2] = clampByte(219 + v);
        }
        // Later layers cover earlier ones: specimens in list order, then the label, then the
        // ruler, so the ticks stay whole where a specimen reaches into them. Specimens draw from
        // the same generator as the noise below.
        for (const Specimen& s : specimens_)
            paintSpecimen(s, y, rgb, grain);
        paintHandwriting(y, rgb);
        paintRuler(y, rgb);
        // The sensor's noise over everything: some shared by the channels, some of each's own.
        for (int x = 0; x < width_; ++x) {
            // One draw serves the whole pixel: -3 to 3 for all channels together and -2 to 2 for
            // each, so a channel moves by 5 at most.
            const std::uint32_t r = grain.next();
            const int shared = static_cast<int>(r % 7) - 3;
            for (int c = 0; c < 3; ++c) {
                const int own = static_cast<int>((r >> (8 + 4 * c)) % 5) - 2;
                rgb[3 * x + c] = clampByte(rgb[3 * x + c] + shared + own);
            }
        }
    }

private:
    void paintSpecimen(const Specimen& s, int y, unsigned char* rgb, XorShift& grain) const {
        const double dy = (y - s.cy) / s.ry;
        if (dy <= -1 || dy >= 1)
            return;
        // Half the ellipse's width at this row; the return above keeps the root's argument
        // positive. At dy = 0.6 it is 0.8 of rx.
        const double half = s.rx * std::sqrt(1 - dy * dy);
        const int from = std::max(0, static_cast<int>(s.cx - half));
        const int to = std::min(width_ - 1, static_cast<int>(s.cx + half));
        for (int x = from; x <= to; ++x) {
            // Mottled: segments and a sheen towards the upper edge.
            const int mottle = static_cast<int>(grain.next() % 17) - 8 +
                               static_cast<int>(12 * std::sin(x / (0.4 * pixelsPerMm_)));
            const int sheen = dy < -0.4 ? 25 : 0;
            rgb[3 * x] = clampByte(s.body.r + mottle + sheen);
            rgb[3 * x + 1] = clampByte(s.body.g + mottle + sheen);
            rgb[3 * x + 2] = clampByte(s.body.b + mottle + sheen);
        }
    }

    // A label under the sheet's top edge: lines of dark strokes of varying width.
    void paintHandwriting(int y, unsigned char* rgb) const {
        const int lineHeight = static_cast<int>(5 * pixelsPerMm_);
        const int top = static_cast<int>(8 * pixelsPerMm_);
        const int lines = 4;
        if (y < top || y >= top + lines * lineHeight)
            return;
        const int inLine = (y - top) % lineHeight;
        // Ink takes roughly the upper six tenths of a line and the rest is the gap. With 24 rows
        // to a line, rows 0 to 14 carry strokes.
        if (inLine > lineHeight * 6 / 10)
            return;
        const int line = (y - top) / lineHeight;
        const int stroke = std::max(1, static_cast<int>(0.35 * pixelsPerMm_));
        // A divisor below, so it must not reach 0; the narrowest listed sheet, 1024 pixels, gives
        // 7.
        const int pitch = static_cast<int>(1.6 * pixelsPerMm_);
        const int left = static_cast<int>(15 * pixelsPerMm_);
        const int right = left + static_cast<int>((120 - 20 * line) * pixelsPerMm_);
        for (int x = left; x < std::min(right, width_); ++x) {
            const int letter = (x - left) / pitch;
            const int inLetter = (x - left) % pitch;
            // Every sixth letter is a blank; letters differ in where their strokes stand.
            if (letter % 6 == 5)
                continue;
            const int shape = (letter * 7 + line * 3 + inLine / std::max(1, stroke * 2)) % 5;
            const bool ink = inLetter < stroke ||
                             (shape < 2 && inLetter >= pitch / 2 && inLetter < pitch / 2 + stroke);
            if (ink) {
                rgb[3 * x] = 30;
                rgb[3 * x + 1] = 32;
                rgb[3 * x + 2] = 60;
            }
        }
    }

    // A pale ruler along the bottom edge with a tick every millimetre, longer every 5 and 10.
    void paintRuler(int y, unsigned char* rgb) const {
        const int top = height_ - static_cast<int>(25 * pixelsPerMm_);
        const int bottom = height_ - static_cast<int>(8 * pixelsPerMm_);
        if (y < top || y >= bottom)
            return;
        const int left = static_cast<int>(5 * pixelsPerMm_);
        const int right = width_ - left;
        const int depth = y - top;
        const int tickWidth = std::max(1, static_cast<int>(0.15 * pixelsPerMm_));
        for (int x = left; x < right; ++x) {
            // The nearest millimetre mark and how far this column is from it.
            const int mm = static_cast<int>(std::lround((x - left) / pixelsPerMm_));
            const double offset = std::abs((x - left) - mm * pixelsPerMm_);
            const double length = mm % 10 == 0 ? 8 : mm % 5 == 0 ? 5.5 : 3;
            // Ticks hang from the ruler's upper edge. At 4960 pixels across, tickWidth is 3 and
            // the 10 mm mark lies 236.19 pixels from the left end, so columns 235 to 238 are dark,
            // down to a depth of 188.
            const bool tick = offset < 0.5 * tickWidth + 0.5 && depth < length * pixelsPerMm_;
            const unsigned char v = tick ? 25 : 246;
            rgb[3 * x] = v;
            rgb[3 * x + 1] = v;
            rgb[3 * x + 2] = tick ? 25 : 240;
        }
    }

public:
    // The middle of the longest specimen.
    QPoint longestSpecimen() const {
        // The constructor always adds specimens, so the list is not empty; on a tie the earlier
        // one stays.
        const Specimen* longest = &specimens_.front();
        for (const Specimen& s : specimens_) {
            if (std::max(s.rx, s.ry) > std::max(longest->rx, longest->ry))
                longest = &s;
        }
        return QPoint(static_cast<int>(longest->cx), static_cast<int>(longest->cy));
    }

private:
    int width_;
    int height_;
    double pixelsPerMm_;
    std::vector<double> columnShade_;
    std::vector<Specimen> specimens_;
};

void encodeSheet(const ScanInput& input, const QString& path) {
    SheetPainter painter(input.width, input.height);
    std::vector<unsigned char> rgb(static_cast<std::size_t>(input.width) * 3);
    const JpegWriting writing{input.width, input.height,
                              input.grey ? JpegRows::Grey : JpegRows::Rgb,
                              input.grey ? JpegStorage::Grey : JpegStorage::YCbCr, kQuality};
    writeJpegFile(path, writing, [&](int y, unsigned char* row) {
        if (!input.grey) {
            painter.paintRow(y, row);
            return;
        }
        painter.paintRow(y, rgb.data());
        for (int x = 0; x < input.width; ++x) {
            const unsigned char* p = rgb.data() + 3 * x;
            // The weights add up to 256, so the shift keeps the result within a byte: 236, 231,
            // 219 gives 59173 >> 8 = 231.
            row[x] = static_cast<unsigned char>((p[0] * 77 + p[1] * 150 + p[2] * 29) >> 8);
        }
    });
}

}  // namespace

const std::vector<ScanInput>& scanInputs() {
    // Built once and never changed, so the benchmarks can keep pointers to its elements from
    // registration until they run.
    static const std::vector<ScanInput> inputs{
        {"1024x768", 1024, 768, false},
        {"A4_600dpi_4960x7016", 4960, 7016, false},
        {"A4_1200dpi_9921x14031", 9921, 14031, false},
        {"A4_600dpi_grey_4960x7016", 4960, 7016, true},
        {"A3_1440dpi_16838x23811", 16838, 23811, false, false},
    };
    return inputs;
}

const ScanInput& scanInput(const char* name) {
    for (const ScanInput& input : scanInputs()) {
        if (std::strcmp(input.name, name) == 0)
            return input;
    }
    throw std::runtime_error(std::string("no benchmark input ") + name);
}

QPoint longestSpecimen(const ScanInput& input) {
    return SheetPainter(input.width, input.height).longestSpecimen();
}

QString inputDirectory() {
    // Unset and empty count alike, and both fall back to the build's directory.
    const QString fromEnvironment = qEnvironmentVariable("LM_BENCH_INPUTS");
    return fromEnvironment.isEmpty() ? QStringLiteral(LM_BENCH_INPUT_DIR) : fromEnvironment;
}

QString scanFile(const ScanInput& input) {
    const QDir dir(inputDirectory());
    if (!dir.exists() && !QDir().mkpath(dir.path()))
        throw std::runtime_error("cannot create " + dir.path().toStdString());
    // Everything that tells one sheet from another must be in the name, as an existing file is
    // taken as it is. The first input gives scan_1024x768_rgb_q90_v1.jpg; its benchmark name plays
    // no part.
    const QString path =
        dir.filePath(QStringLiteral("scan_%1x%2_%3_q%4_v%5.jpg")
                         .arg(input.width)
                         .arg(input.height)
                         .arg(input.grey ? QStringLiteral("grey") : QStringLiteral("rgb"))
                         .arg(kQuality)
                         .arg(kContentVersion));
    if (!QFileInfo::exists(path))
        encodeSheet(input, path);
    return path;
}
