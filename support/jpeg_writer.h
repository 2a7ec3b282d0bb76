#pragma once
// JPEG files written with libjpeg for the tests, the benchmarks and the tools: the pixels are
// asked for a row at a time, so that even a 139 Mpx picture needs no buffer of its own. Nothing
// here belongs to the program.

#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

// What each row given to the writer holds per pixel.
enum class JpegRows {
    Rgb,   // R, G, B
    Grey,  // one byte
    Cmyk,  // C, M, Y, K, stored as given (Adobe style, no inversion)
};

// How libjpeg stores the pixels in the file.
enum class JpegStorage { YCbCr, Grey, Cmyk, Ycck };

// One scan of a progressive file: the components it codes (indices into the file's components,
// several only for a DC scan), its band of coefficients [Ss, Se] and its successive approximation
// bits (Ah, Al), as in a libjpeg scan script.
struct JpegScan {
    std::vector<int> components;
    int Ss = 0, Se = 0, Ah = 0, Al = 0;
};

struct JpegWriting {
    int width = 0;
    int height = 0;
    JpegRows rows = JpegRows::Rgb;
    JpegStorage storage = JpegStorage::YCbCr;
    int quality = 90;
    bool progressive = false;  // libjpeg's standard progressive scan script
    bool optimize = false;     // optimised Huffman tables
    // A scan script of one's own instead (progressive); libjpeg checks it is a valid progression.
    std::vector<JpegScan> scans{};
    // The JFIF marker, which libjpeg writes for YCbCr and grey, and its density: unit 0 (x:y only
    // an aspect ratio), 1 dots per inch, 2 dots per cm.
    bool jfif = true;
    int densityUnit = 0;
    int xDensity = 1;
    int yDensity = 1;
    // Written as an APP1 marker (an EXIF block, say) right after the JFIF one, when not empty.
    QByteArray app1{};
};

// Fills row y (width x bytes per pixel of JpegRows).
using JpegRowFill = std::function<void(int y, unsigned char* row)>;

// The JPEG file's bytes. Throws std::invalid_argument for a picture without pixels and
// std::runtime_error with libjpeg's message when it fails.
QByteArray encodeJpeg(const JpegWriting& writing, const JpegRowFill& fill);

// The same written to `path`, streamed: beside it first, renamed into place once complete, so
// that an interrupted run leaves no half file. Throws std::runtime_error naming what failed.
void writeJpegFile(const QString& path, const JpegWriting& writing, const JpegRowFill& fill);
