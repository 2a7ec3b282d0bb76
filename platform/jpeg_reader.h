#pragma once
// A JPEG held in memory or read from an open file a block at a time as libjpeg asks for it,
// decoded into 8-bit RGB rows that the caller provides: the pixels land in their final place
// without a full-size intermediate buffer, and a file's bytes are never held whole.

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class QIODevice;

// What the file holds, as libjpeg reports it after reading the header.
enum class JpegColor { Rgb, Grey, Cmyk };

// The pixel density of a JFIF marker, as the file states it.
struct JpegDensity {
    bool jfif = false;  // the file has a JFIF marker; without one the rest stays 0
    int unit = 0;       // 0: none, x:y is only the pixels' aspect ratio; 1 dots per inch; 2 per cm
    int x = 0;
    int y = 0;
};

class JpegReader {
public:
    explicit JpegReader(const QByteArray& data);  // data must outlive the reader
    // Reads `device` (open, at the JPEG's first byte) in blocks of at most kReadBlockBytes,
    // and at most `maxBytes` bytes in all (negative: to its end); the end of either is the end
    // of the JPEG data. The device must outlive the reader.
    JpegReader(QIODevice& device, qint64 maxBytes);
    ~JpegReader();
    JpegReader(const JpegReader&) = delete;
    JpegReader& operator=(const JpegReader&) = delete;

    // Reads the header only (no pixel decoded). False if the bytes do not begin with a valid
    // JPEG header (also for empty data, and when reading the device fails). After true:
    // width(), height(), color().
    bool readHeader();
    int width() const;
    int height() const;
    JpegColor color() const;
    // The JFIF marker's density, read with the header.
    JpegDensity density() const;
    // What follows "Exif\0\0" in the first APP1 marker that begins so (the TIFF data that holds
    // the EXIF fields), read with the header; empty when there is none. Other APP1 markers (XMP)
    // and later EXIF ones are skipped unread, so that what is kept is one marker at most.
    QByteArray exifTiff() const;

    // The most memory libjpeg may take for its own buffers while decoding, in bytes; 0, the
    // default, for no limit. What grows with the picture there is the coefficient store of a
    // progressive or multi-scan file, often as large as the decoded picture or larger; a decode
    // that would need more fails with libjpeg's error instead. Takes effect at decodeRgb.
    void setMemoryLimit(qint64 bytes);

    // The most decoding work decodeRgb takes on, counted in 8x8 blocks: every scan costs the
    // blocks it covers (its components' blocks, with the padding of interleaved MCUs), whether
    // it holds data or not. A scan that would take the total past the budget fails the decode
    // before libjpeg starts on it. Negative: no limit.
    void setWorkBudget(qint64 blocks);
    // The most work decodeRgb takes on relative to the picture: `passes` times the blocks of all
    // its components, one pass over the whole picture. Taken together with the budget, whichever
    // comes first. Negative: no limit.
    void setPassLimit(int passes);
    // The blocks of every scan charged so far: those decoded and, after a refusal, the one
    // refused.
    qint64 work() const;

    // Decodes every row at full scale as 8-bit R,G,B triplets into rowAt(y) (width*3 bytes), rows
    // in order top to bottom, each row asked for and written exactly once. Grey gives R=G=B; CMYK
    // and YCCK give R = C*K/255, G = M*K/255, B = Y*K/255 on the values libjpeg delivers. Damaged
    // data that libjpeg only warns about (a truncated file: it fills the rest) still gives true;
    // a fatal libjpeg error, a read error and a budget exceeded give false and errorText().
    // Reads the header first if that has not been done. One decode per reader: a second call
    // gives false.
    bool decodeRgb(const std::function<unsigned char*(int y)>& rowAt);

    // libjpeg's message for the last failure, empty when nothing failed.
    QString errorText() const;

    // Whether the source held no byte at all (an empty file or empty data), once the header has
    // been asked for.
    bool sourceWasEmpty() const;
    // Whether reading the device failed; the header or the decode failed with it.
    bool readFailed() const;
    // Whether the data ended before the picture did (a truncated file), once decodeRgb has run:
    // the rows past the end are libjpeg's filling, not the picture's.
    bool dataEndedEarly() const;
    // The bytes taken from the source so far.
    qint64 bytesRead() const;

    // The largest read from a device.
    static constexpr qint64 kReadBlockBytes = 64 * 1024;

    // The default work budget: 500 full passes over the largest scan people make, A4 at
    // 1200 dpi (9921 x 14031 pixels, YCbCr with 2 x 2 subsampled colour as libjpeg and scanners
    // write it: 621 x 877 MCUs of 6 blocks each). Every scan costs a pass over what it covers,
    // data or none, so a file of ten bytes a scan could otherwise keep the decoder busy for
    // hours; within this budget such a file takes some 10 s at worst. Progressive files as
    // encoders write them (ten scans) cost 5 such passes at that size, 10 in 4:4:4, and a
    // picture of 2^30 pixels, the largest taken, fewer than 75.
    static constexpr qint64 kWorkBudget = qint64(500) * 621 * 877 * 6;
    // The default pass limit. A small picture whose scans are many but each covers a part (one
    // component, a band of coefficients) is a file of normal work: 570 refinement scans over
    // 1001 x 651 are 192 passes. Thousands of scans over the whole of a small picture are not,
    // and end after a fraction of a second instead of running to the budget.
    static constexpr int kMaxPasses = 500;

private:
    struct State;
    std::unique_ptr<State> state_;
};
