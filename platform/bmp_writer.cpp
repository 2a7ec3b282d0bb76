#include "platform/bmp_writer.h"

#include <QtEndian>
#include <cstring>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/error.h"

namespace {

constexpr qint64 kFileHeaderBytes = 14;
constexpr qint64 kInfoHeaderBytes = 40;
constexpr qint64 kHeaderBytes = kFileHeaderBytes + kInfoHeaderBytes;
constexpr qint64 kLargestFile = 0xffffffffLL;  // the file header's size field is 32 bits
constexpr qint32 kPixelsPerMetre = 3780;       // 96 dpi

qint64 rowBytes(const BmpSource& image) {
    const qint64 width = image.width;
    return image.pixels == BmpPixels::Rgb24 ? (width * 3 + 3) / 4 * 4 : width * 4;
}

// Why the bitmap cannot be written at all, or an empty string.
QString sizeProblem(const BmpSource& image) {
    if (image.width < 0 || image.height < 0) {
        return QStringLiteral("A bitmap of %1 x %2 pixels cannot exist.")
            .arg(image.width)
            .arg(image.height);
    }
    if (kHeaderBytes + rowBytes(image) * image.height > kLargestFile) {
        return QStringLiteral("A bitmap of %1 x %2 pixels would exceed the 4 GiB a BMP file holds.")
            .arg(image.width)
            .arg(image.height);
    }
    return {};
}

class HeaderWriter {
public:
    explicit HeaderWriter(char* out) : out_(out) {}
    void u16(quint16 v) { put(v); }
    void u32(quint32 v) { put(v); }
    void i32(qint32 v) { put(v); }

private:
    template <typename T>
    void put(T v) {
        qToLittleEndian(v, out_);
        out_ += sizeof(T);
    }
    char* out_;
};

QByteArray headers(const BmpSource& image) {
    const auto imageBytes = static_cast<quint32>(rowBytes(image) * image.height);
    QByteArray bytes(kHeaderBytes, '\0');
    HeaderWriter w(bytes.data());
    // BITMAPFILEHEADER
    w.u16(0x4d42);  // "BM"
    w.u32(static_cast<quint32>(kHeaderBytes) + imageBytes);
    w.u16(0);
    w.u16(0);
    w.u32(static_cast<quint32>(kHeaderBytes));
    // BITMAPINFOHEADER; a positive height means the rows are stored bottom-up
    w.u32(static_cast<quint32>(kInfoHeaderBytes));
    w.i32(image.width);
    w.i32(image.height);
    w.u16(1);
    w.u16(image.pixels == BmpPixels::Rgb24 ? 24 : 32);
    w.u32(0);  // BI_RGB
    w.u32(imageBytes);
    w.i32(kPixelsPerMetre);
    w.i32(kPixelsPerMetre);
    w.u32(0);
    w.u32(0);
    return bytes;
}

// Puts row y into `out` as the file stores it. Padding bytes are never touched, so a buffer that
// starts zeroed keeps them zero.
void fileRow(const BmpSource& image, int y, char* out) {
    const unsigned char* in = image.row(y);
    if (image.pixels == BmpPixels::Rgb24) {
        for (int x = 0; x < image.width; ++x, in += 3, out += 3) {
            out[0] = static_cast<char>(in[2]);
            out[1] = static_cast<char>(in[1]);
            out[2] = static_cast<char>(in[0]);
        }
    } else {
        for (int x = 0; x < image.width; ++x, in += 4, out += 4) {
            quint32 word;
            std::memcpy(&word, in, sizeof word);
            // Whatever the source keeps in the top byte (an alpha channel, say), it is no colour.
            qToLittleEndian(word | 0xff000000u, out);
        }
    }
}

// Hands the file to `write(const char*, qint64)` piece by piece; stops when it returns false.
template <typename Write>
bool streamBmp(const BmpSource& image, Write&& write) {
    const QByteArray head = headers(image);
    if (!write(head.constData(), head.size())) {
        return false;
    }
    std::vector<char> row(static_cast<std::size_t>(rowBytes(image)), '\0');
    for (int y = image.height - 1; y >= 0; --y) {
        fileRow(image, y, row.data());
        if (!write(row.data(), static_cast<qint64>(row.size()))) {
            return false;
        }
    }
    return true;
}

}  // namespace

QByteArray encodeBmp(const BmpSource& image) {
    if (const QString problem = sizeProblem(image); !problem.isEmpty()) {
        throw Error(problem);
    }
    QByteArray bytes;
    bytes.reserve(kHeaderBytes + rowBytes(image) * image.height);
    streamBmp(image, [&](const char* data, qint64 size) {
        bytes.append(data, size);
        return true;
    });
    return bytes;
}

void writeBmpFile(const QString& path, const BmpSource& image) {
    if (const QString problem = sizeProblem(image); !problem.isEmpty()) {
        throw fileCreateError(path, problem);
    }
    AtomicFile file(path);
    streamBmp(image, [&](const char* data, qint64 size) {
        file.write(data, size);
        return true;
    });
    file.commit();
}
