/*
 * Collects small writes in memory and passes them to the unbuffered QSaveFile through one loop
 * that checks every result. Bytes reach the disk file in call order, and commit() must come last,
 * since the buffer's tail is written only there.
 */
#include "platform/atomic_file.h"

#include <cerrno>
#include <cstring>

#include "platform/error.h"

namespace {

constexpr qint64 kBufferBytes = 1 << 20;

}  // namespace

std::optional<QString> AtomicFile::temporaryOf(QStringView name) {
    constexpr qsizetype kRandomChars = 6;
    // For "out.csv.qAcTzb", 14 characters long, dot is 7; below 1 there would be no name left
    // before it.
    const qsizetype dot = name.size() - kRandomChars - 1;
    if (dot < 1 || name[dot] != u'.')
        return std::nullopt;
    for (const QChar c : name.sliced(dot + 1)) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            return std::nullopt;
    }
    return name.first(dot).toString();
}

AtomicFile::AtomicFile(const QString& path) : path_(path), file_(path) {
    errno = 0;
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        fail(errno);
    buffer_.reserve(kBufferBytes);
}

void AtomicFile::write(const char* data, qint64 size) {
    // Earlier bytes must go out first, or a large block written directly below would overtake
    // them.
    if (buffer_.size() + size > kBufferBytes) {
        writeThrough(buffer_.constData(), buffer_.size());
        buffer_.clear();
    }
    if (size >= kBufferBytes) {
        writeThrough(data, size);
    } else {
        buffer_.append(data, size);
    }
}

void AtomicFile::writeThrough(const char* data, qint64 size) {
    while (size > 0) {
        // Cleared so that fail() cannot report a stale error from an earlier call.
        errno = 0;
        const qint64 written = file_.write(data, size);
        // Zero counts as failure too, otherwise the loop could spin forever.
        if (written <= 0)
            fail(errno);
        data += written;
        size -= written;
    }
}

void AtomicFile::commit() {
    writeThrough(buffer_.constData(), buffer_.size());
    buffer_.clear();
    errno = 0;
    if (!file_.commit())
        fail(errno);
}

void AtomicFile::fail(int savedErrno) {
    // Qt does not always keep the system's reason ("Unknown error" after a short write).
    QString reason = file_.errorString();
    if (savedErrno != 0 && (reason.isEmpty() || reason == QLatin1String("Unknown error"))) {
        reason = QString::fromLocal8Bit(std::strerror(savedErrno));
    }
    file_.cancelWriting();
    throw fileCreateError(path_, reason);
}
