#pragma once
// A device over bytes that answers reads as a file may: in pieces of at most `piece` bytes, and
// with an error once `failAt` bytes have been read (negative: never). Its size is `sizeAtOpen`
// where that is given: a file that has grown by the rest of the bytes since it was opened. It
// counts what it was asked for. For tests and the fuzz target of reading files a block at a time.

#include <QByteArray>
#include <QIODevice>
#include <algorithm>
#include <cstring>

#include "platform/jpeg_reader.h"

class PieceDevice : public QIODevice {
public:
    explicit PieceDevice(QByteArray bytes, qint64 piece = JpegReader::kReadBlockBytes,
                         qint64 failAt = -1, qint64 sizeAtOpen = -1)
        : bytes_(std::move(bytes)),
          piece_(piece),
          failAt_(failAt),
          size_(sizeAtOpen < 0 ? bytes_.size() : sizeAtOpen) {
        // Unbuffered: every read of the reader reaches readData as it was asked.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    qint64 size() const override { return size_; }
    qint64 offset() const { return offset_; }
    qint64 largestAsked() const { return largestAsked_; }
    int readsAfterFailing() const { return readsAfterFailing_; }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        largestAsked_ = std::max(largestAsked_, maxSize);
        if (failAt_ >= 0 && offset_ >= failAt_) {
            ++readsAfterFailing_;
            return -1;
        }
        qint64 n = std::min({maxSize, piece_, bytes_.size() - offset_});
        if (failAt_ >= 0)
            n = std::min(n, failAt_ - offset_);
        std::memcpy(data, bytes_.constData() + offset_, static_cast<std::size_t>(n));
        offset_ += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray bytes_;
    qint64 piece_;
    qint64 failAt_;
    qint64 size_;
    qint64 offset_ = 0;
    qint64 largestAsked_ = 0;
    int readsAfterFailing_ = 0;
};
