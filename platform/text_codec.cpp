#include "platform/text_codec.h"

#include <iconv.h>
#include <QStringDecoder>
#include <QSysInfo>
#include <QtEndian>
#include <cerrno>
#include <cstring>

#include "platform/error.h"

namespace {

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";
constexpr char kUtf16LEBom[] = "\xFF\xFE";
constexpr char kUtf16BEBom[] = "\xFE\xFF";

// glibc's CP1252 leaves these undefined; Windows passes them through as U+0081 etc., and so do
// we, so that such bytes survive a read and a write.
bool isUndefinedAnsiByte(unsigned char b) {
    return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
}

// QString's code units in the byte order iconv's "UTF-16LE"/"UTF-16BE" name.
constexpr const char* kNativeUtf16 =
    QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-16LE" : "UTF-16BE";

class Iconv {
public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            // Only a system without glibc's gconv modules gets here.
            throw Error(QStringLiteral("Cannot convert text from %1 to %2: %3")
                            .arg(QLatin1StringView(from), QLatin1StringView(to),
                                 QString::fromLocal8Bit(std::strerror(errno))));
        }
    }
    ~Iconv() { iconv_close(cd_); }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    // One call over as much input as converts; returns false with errno set where it stopped.
    bool convert(char** in, size_t* inLeft, char** out, size_t* outLeft) {
        return iconv(cd_, in, inLeft, out, outLeft) != static_cast<size_t>(-1);
    }

private:
    iconv_t cd_;
};

QString decodeAnsi(const char* data, qsizetype size) {
    // Every CP1252 byte is one BMP character, so the output never needs more than `size` units.
    QString text(size, Qt::Uninitialized);
    Iconv conv(kNativeUtf16, "CP1252");
    char* in = const_cast<char*>(data);
    size_t inLeft = static_cast<size_t>(size);
    char* out = reinterpret_cast<char*>(text.data());
    size_t outLeft = static_cast<size_t>(size) * sizeof(char16_t);
    while (inLeft > 0) {
        if (conv.convert(&in, &inLeft, &out, &outLeft))
            break;
        // Only an undefined byte stops a single-byte conversion; it stands for itself.
        const auto b = static_cast<unsigned char>(*in);
        const char16_t unit = isUndefinedAnsiByte(b) ? char16_t(b) : char16_t(0xFFFD);
        std::memcpy(out, &unit, sizeof unit);
        out += sizeof unit;
        outLeft -= sizeof unit;
        ++in;
        --inLeft;
    }
    text.resize(static_cast<qsizetype>(reinterpret_cast<char16_t*>(out) -
                                       reinterpret_cast<char16_t*>(text.data())));
    return text;
}

QByteArray encodeAnsi(const QString& text) {
    QByteArray bytes(text.size(), Qt::Uninitialized);  // at most one byte per code unit
    Iconv conv("CP1252", kNativeUtf16);
    const auto* begin = reinterpret_cast<const char16_t*>(text.utf16());
    const char16_t* end = begin + text.size();
    char* in = reinterpret_cast<char*>(const_cast<char16_t*>(begin));
    size_t inLeft = static_cast<size_t>(text.size()) * sizeof(char16_t);
    char* out = bytes.data();
    size_t outLeft = static_cast<size_t>(bytes.size());
    while (inLeft > 0) {
        if (conv.convert(&in, &inLeft, &out, &outLeft))
            break;
        // Stopped on a character CP1252 lacks (EILSEQ) or on a high surrogate at the very end
        // (EINVAL): one "?" per character, a pair counting as one, except the undefined bytes'
        // own characters, which go back to their byte.
        const char16_t* at = reinterpret_cast<const char16_t*>(in);
        qsizetype units = 1;
        char byte = '?';
        if (QChar::isHighSurrogate(*at) && at + 1 < end && QChar::isLowSurrogate(at[1])) {
            units = 2;
        } else if (*at < 0x100 && isUndefinedAnsiByte(static_cast<unsigned char>(*at))) {
            byte = static_cast<char>(*at);
        }
        *out++ = byte;
        --outLeft;
        in += units * sizeof(char16_t);
        inLeft -= static_cast<size_t>(units) * sizeof(char16_t);
    }
    bytes.truncate(out - bytes.data());
    return bytes;
}

QString decodeUtf16(const char* data, qsizetype size, bool bigEndian) {
    const qsizetype units = size / 2;  // an odd final byte is no character
    QString text(units, Qt::Uninitialized);
    if (bigEndian) {
        qFromBigEndian<char16_t>(data, units, text.data());
    } else {
        qFromLittleEndian<char16_t>(data, units, text.data());
    }
    return text;
}

QByteArray encodeUtf16(const QString& text, bool bigEndian) {
    QByteArray bytes(bigEndian ? kUtf16BEBom : kUtf16LEBom, 2);
    bytes.resize(2 + text.size() * 2);
    if (bigEndian) {
        qToBigEndian<char16_t>(text.utf16(), text.size(), bytes.data() + 2);
    } else {
        qToLittleEndian<char16_t>(text.utf16(), text.size(), bytes.data() + 2);
    }
    return bytes;
}

// QString::toUtf8 writes "?" for a lone surrogate; Windows writes U+FFFD, and files written here
// should read back the same there.
QString withLoneSurrogatesReplaced(const QString& text) {
    const qsizetype n = text.size();
    const auto* u = reinterpret_cast<const char16_t*>(text.utf16());
    QString out;
    for (qsizetype i = 0; i < n; ++i) {
        const bool pair =
            QChar::isHighSurrogate(u[i]) && i + 1 < n && QChar::isLowSurrogate(u[i + 1]);
        if (pair) {
            ++i;
        } else if (QChar::isSurrogate(u[i])) {
            if (out.isNull())
                out = text;  // copy only in the rare case
            out[i] = QChar(QChar::ReplacementCharacter);
        }
    }
    return out.isNull() ? text : out;
}

bool startsWith(const QByteArray& bytes, const char* bom, qsizetype length) {
    return bytes.size() >= length && std::memcmp(bytes.constData(), bom, length) == 0;
}

}  // namespace

QString decodeText(const QByteArray& bytes, TextEncoding* encoding) {
    const char* data = bytes.constData();
    const qsizetype size = bytes.size();
    if (startsWith(bytes, kUtf8Bom, 3)) {
        *encoding = TextEncoding::Utf8;
        // Our own BOM check took the mark; a second one is text. Stateless so that a sequence cut
        // off at the end still gives its U+FFFD.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                         QStringDecoder::Flag::ConvertInitialBom);
        return decoder.decode(QByteArrayView(data + 3, size - 3));
    }
    if (startsWith(bytes, kUtf16LEBom, 2)) {
        *encoding = TextEncoding::Utf16LE;
        return decodeUtf16(data + 2, size - 2, false);
    }
    if (startsWith(bytes, kUtf16BEBom, 2)) {
        *encoding = TextEncoding::Utf16BE;
        return decodeUtf16(data + 2, size - 2, true);
    }
    *encoding = TextEncoding::Ansi;
    return decodeAnsi(data, size);
}

QByteArray encodeText(const QString& text, TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf8:
            return QByteArray(kUtf8Bom, 3) + withLoneSurrogatesReplaced(text).toUtf8();
        case TextEncoding::Utf16LE:
            return encodeUtf16(text, false);
        case TextEncoding::Utf16BE:
            return encodeUtf16(text, true);
        case TextEncoding::Ansi:
            break;
    }
    return encodeAnsi(text);
}
