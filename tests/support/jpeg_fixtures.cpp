/*
 * Makes JPEG files for the tests, whole and damaged. The encoding functions turn a pixel callback
 * into rows for encodeJpeg. The damaged files start from such an encoding: segments() walks its
 * markers, nth() picks one, and the bytes at that position are cut or overwritten. manyScansJpeg
 * goes a step further and repeats the scan header that bombJpegHeader leaves at its end.
 */
#include "tests/support/jpeg_fixtures.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "support/jpeg_writer.h"

namespace {

int byteAt(const QByteArray& bytes, qsizetype i) {
    // char may be signed, and 0xFF would then read as -1 and match no marker.
    return static_cast<unsigned char>(bytes[i]);
}

struct Segment {
    int code;        // the byte after 0xFF
    qsizetype at;    // position of the 0xFF
    qsizetype size;  // marker and its parameters; entropy-coded data after SOS not included
};

// The marker segments of a JPEG file, in order, up to and including EOI.
std::vector<Segment> segments(const QByteArray& jpeg) {
    if (jpeg.size() < 4 || byteAt(jpeg, 0) != 0xff || byteAt(jpeg, 1) != 0xd8) {
        throw std::invalid_argument("not a JPEG file");
    }
    std::vector<Segment> found{{0xd8, 0, 2}};
    qsizetype pos = 2;
    while (pos + 1 < jpeg.size()) {
        if (byteAt(jpeg, pos) != 0xff) {
            throw std::invalid_argument("JPEG marker expected");
        }
        // Any number of 0xFF bytes may precede a marker code. Skipping them leaves pos on the last
        // one, so the code is at pos + 1 and the recorded position is next to it.
        while (pos + 1 < jpeg.size() && byteAt(jpeg, pos + 1) == 0xff) {
            ++pos;  // fill bytes
        }
        const int code = byteAt(jpeg, pos + 1);
        // EOI has no length field, so it is dealt with before the length is read.
        if (code == 0xd9) {
            found.push_back({code, pos, 2});
            return found;
        }
        if (pos + 3 >= jpeg.size()) {
            break;
        }
        // The stored length counts its own two bytes but not the marker's two: a field of 00 11 is
        // 17, and the segment takes 19.
        const qsizetype size = 2 + (byteAt(jpeg, pos + 2) << 8 | byteAt(jpeg, pos + 3));
        found.push_back({code, pos, size});
        // The size is not checked against the file. One that runs past the end stops the loop, and
        // the throw below reports a missing EOI.
        pos += size;
        if (code == 0xda) {
            // Entropy-coded data: 0xFF is followed there only by a stuffed 0 or a restart marker.
            while (pos + 1 < jpeg.size() &&
                   !(byteAt(jpeg, pos) == 0xff && byteAt(jpeg, pos + 1) != 0 &&
                     (byteAt(jpeg, pos + 1) & 0xf8) != 0xd0)) {
                ++pos;
            }
        }
    }
    throw std::invalid_argument("JPEG file without EOI");
}

Segment nth(const std::vector<Segment>& all, int code, int n) {
    for (const Segment& s : all) {
        // n counts from 0 and goes down on a matching code alone, since && skips the decrement for
        // the others.
        if (s.code == code && n-- == 0) {
            return s;
        }
    }
    throw std::invalid_argument("JPEG marker missing");
}

// Baseline, extended sequential and progressive Huffman frames. The range stops short of 0xC4,
// which is a Huffman table and not a frame.
bool isFrameHeader(int code) {
    return code >= 0xc0 && code <= 0xc2;
}

}  // namespace

namespace {

QByteArray encodeRgb(const JpegWriting& writing,
                     const std::function<quint32(int x, int y)>& pixel) {
    return encodeJpeg(writing, [&](int y, unsigned char* row) {
        for (int x = 0; x < writing.width; ++x) {
            const quint32 rgb = pixel(x, y);
            // The pixel is 0xRRGGBB; the casts drop the higher bits, so a value in the top byte
            // has no effect.
            row[3 * x] = static_cast<unsigned char>(rgb >> 16);
            row[3 * x + 1] = static_cast<unsigned char>(rgb >> 8);
            row[3 * x + 2] = static_cast<unsigned char>(rgb);
        }
    });
}

}  // namespace

QByteArray encodeRgbJpeg(int width, int height, const std::function<quint32(int x, int y)>& pixel,
                         int quality, bool progressive) {
    return encodeRgb(
        {width, height, JpegRows::Rgb, JpegStorage::YCbCr, quality, progressive, false}, pixel);
}

QByteArray encodeRgbJpegStating(int width, int height,
                                const std::function<quint32(int x, int y)>& pixel, int densityUnit,
                                int density) {
    JpegWriting writing{width, height, JpegRows::Rgb, JpegStorage::YCbCr, 90, false, false};
    writing.densityUnit = densityUnit;
    writing.xDensity = density;
    writing.yDensity = density;
    return encodeRgb(writing, pixel);
}

QByteArray refinedScansJpeg(int width, int height,
                            const std::function<quint32(int x, int y)>& pixel) {
    JpegWriting writing{width, height, JpegRows::Rgb, JpegStorage::YCbCr, 90, false, false};
    for (int pass = 0; pass < 3; ++pass) {
        // The first pass sends the bits above bit 2; each later one refines by one bit.
        const int ah = pass == 0 ? 0 : 3 - pass;
        // The passes get (ah, al) = (0, 2), (2, 1) and (1, 0). Each refinement's ah has to be the
        // al of the pass before it, as progressive JPEG sends one more bit at a time.
        const int al = 2 - pass;
        // The DC scan may hold all three components together and comes first in its pass, since a
        // component's AC scans may not precede its first DC scan.
        writing.scans.push_back({{0, 1, 2}, 0, 0, ah, al});
        for (int component = 0; component < 3; ++component) {
            // An AC scan holds a single component. With one scan per coefficient a pass has 1 + 3
            // x 63 = 190 scans, and the file 570.
            for (int k = 1; k < 64; ++k)
                writing.scans.push_back({{component}, k, k, ah, al});
        }
    }
    return encodeJpeg(writing, [&](int y, unsigned char* row) {
        for (int x = 0; x < width; ++x) {
            const quint32 rgb = pixel(x, y);
            row[3 * x] = static_cast<unsigned char>(rgb >> 16);
            row[3 * x + 1] = static_cast<unsigned char>(rgb >> 8);
            row[3 * x + 2] = static_cast<unsigned char>(rgb);
        }
    });
}

QByteArray encodeGreyJpeg(int width, int height, const std::function<quint8(int x, int y)>& grey,
                          int quality) {
    return encodeJpeg({width, height, JpegRows::Grey, JpegStorage::Grey, quality, false, false},
                      [&](int y, unsigned char* row) {
                          for (int x = 0; x < width; ++x) {
                              row[x] = grey(x, y);
                          }
                      });
}

QByteArray encodeCmykJpeg(int width, int height, const std::function<quint32(int x, int y)>& cmyk,
                          int quality, bool asYcck) {
    return encodeJpeg({width, height, JpegRows::Cmyk,
                       asYcck ? JpegStorage::Ycck : JpegStorage::Cmyk, quality, false, false},
                      [&](int y, unsigned char* row) {
                          for (int x = 0; x < width; ++x) {
                              const quint32 v = cmyk(x, y);
                              for (int c = 0; c < 4; ++c) {
                                  // The first component is the top byte, the fourth the lowest:
                                  // the shifts are 24, 16, 8 and 0.
                                  row[4 * x + c] = static_cast<unsigned char>(v >> (24 - 8 * c));
                              }
                          }
                      });
}

QByteArray truncatedJpeg(const QByteArray& jpeg, double keepFraction) {
    const std::vector<Segment> all = segments(jpeg);
    const Segment firstScan = nth(all, 0xda, 0);
    const qsizetype dataStart = firstScan.at + firstScan.size;
    // The position of EOI, so in a progressive file the span also takes in the later scans with
    // their headers and tables.
    const qsizetype dataEnd = all.back().at;
    const double fraction = std::clamp(keepFraction, 0.0, 1.0);
    // A fraction of 0 ends the file right after the first scan header, and 1 keeps everything but
    // EOI. With data from 600 to 1600, 0.25 keeps 850 bytes.
    return jpeg.left(dataStart + static_cast<qsizetype>(fraction * double(dataEnd - dataStart)));
}

QByteArray undecodableJpeg() {
    QByteArray jpeg = encodeRgbJpeg(
        48, 32, [](int x, int y) { return quint32(x * 5) << 16 | quint32(y * 7) << 8 | 0x40; }, 90,
        true);
    // The picture is encoded as progressive to have a second scan; the first one stays as it was
    // written.
    const Segment secondScan = nth(segments(jpeg), 0xda, 1);
    // SOS: FF DA, length (2), component count Ns, Ns selector pairs, then Ss, Se, Ah/Al.
    const int components = byteAt(jpeg, secondScan.at + 4);
    // Overwrites Se, the last coefficient of the scan. Coefficients run from 0 to 63, so 64 is out
    // of range, while the segment keeps its length and the markers around it their places.
    jpeg[secondScan.at + 5 + 2 * components + 1] = char(64);
    return jpeg;
}

QByteArray bombJpegHeader(int width, int height, bool progressive) {
    // Each size has two bytes in the frame header; a larger one would lose its upper bits without
    // notice.
    if (width < 0 || width > 65535 || height < 0 || height > 65535) {
        throw std::invalid_argument("a JPEG header holds sizes from 0 to 65535");
    }
    // A tiny picture with optimised Huffman tables keeps the header short; only its size changes.
    const QByteArray tiny =
        encodeJpeg({8, 8, JpegRows::Grey, JpegStorage::Grey, 75, progressive, true},
                   [](int, unsigned char* row) { std::fill(row, row + 8, 128); });
    const std::vector<Segment> all = segments(tiny);
    const Segment firstScan = nth(all, 0xda, 0);
    // Ends with the first scan header: no entropy-coded data and no EOI follow. As a prefix of
    // tiny it keeps the positions found there, and the frame header, which precedes the scan, is
    // in it.
    QByteArray bomb = tiny.left(firstScan.at + firstScan.size);
    const auto frame = std::find_if(all.begin(), all.end(),
                                    [](const Segment& s) { return isFrameHeader(s.code); });
    if (frame == all.end()) {
        throw std::logic_error("libjpeg wrote no frame header");
    }
    // SOF: FF Cn, length (2), precision, height (2), width (2), ...
    bomb[frame->at + 5] = char(height >> 8);
    // The conversion to char keeps the low eight bits: a height of 40000, 0x9C40, is written as 9C
    // 40.
    bomb[frame->at + 6] = char(height);
    bomb[frame->at + 7] = char(width >> 8);
    bomb[frame->at + 8] = char(width);
    return bomb;
}

QByteArray manyScansJpeg(int width, int height, int scans) {
    const QByteArray header = bombJpegHeader(width, height, true);
    // The header ends with its first scan header, which is all of the file after its SOS marker.
    const QByteArray scan = header.mid(header.lastIndexOf(QByteArray("\xFF\xDA", 2)));
    QByteArray jpeg = header;
    // Starts at 1 because the header already holds one scan, so a count of 1 or less adds none.
    // The repeated headers follow each other with no data between them.
    for (int i = 1; i < scans; ++i)
        jpeg += scan;
    return jpeg + QByteArray("\xFF\xD9", 2);
}
