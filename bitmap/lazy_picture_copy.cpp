#include "bitmap/lazy_picture_copy.h"

#include <algorithm>
#include <bit>
#include <cstring>

LazyPictureCopy::LazyPictureCopy(const QImage& original) {
    if (original.isNull())
        return;
    if (original.depth() % 8 != 0) {
        image_ = original;
        return;
    }
    // Its memory is only reserved here: pages the copy never takes are never touched.
    image_ = QImage(original.size(), original.format());
    if (image_.isNull()) {
        // No room for a second picture now: Qt's own copy on the first write, if ever.
        image_ = original;
        return;
    }
    // What makes a copy behave as the original when painted on or measured with.
    image_.setColorTable(original.colorTable());
    image_.setDotsPerMeterX(original.dotsPerMeterX());
    image_.setDotsPerMeterY(original.dotsPerMeterY());
    image_.setDevicePixelRatio(original.devicePixelRatio());
    image_.setOffset(original.offset());
    for (const QString& key : original.textKeys())
        image_.setText(key, original.text(key));

    original_ = original;
    bytesPerPixel_ = original.depth() / 8;
    rowBytes_ = qsizetype(original.width()) * bytesPerPixel_;
    chunksPerRow_ = static_cast<int>((rowBytes_ + kChunkBytes - 1) / kChunkBytes);
    const std::size_t chunks =
        static_cast<std::size_t>(chunksPerRow_) * static_cast<std::size_t>(original.height());
    taken_.assign((chunks + 63) / 64, 0);
}

qsizetype LazyPictureCopy::chunkLength(int chunk) const {
    return std::min<qsizetype>(kChunkBytes, rowBytes_ - chunkStart(chunk));
}

void LazyPictureCopy::takeChunks(int y, int first, int last) {
    uchar* row = nullptr;
    const uchar* source = nullptr;
    for (int chunk = first; chunk <= last; ++chunk) {
        if (isTaken(y, chunk))
            continue;
        if (!row) {
            // bits() does not copy: the copy's own image is never shared while lazy.
            row = image_.bits() + qsizetype(y) * image_.bytesPerLine();
            source = original_.constBits() + qsizetype(y) * original_.bytesPerLine();
        }
        std::memcpy(row + chunkStart(chunk), source + chunkStart(chunk),
                    static_cast<std::size_t>(chunkLength(chunk)));
        const std::size_t b = bit(y, chunk);
        taken_[b / 64] |= std::uint64_t(1) << (b % 64);
        ++takenCount_;
    }
}

QImage& LazyPictureCopy::take(const QRect& area) {
    if (!isLazy())
        return image_;
    const QRect r = area & rect();
    if (r.isEmpty())
        return image_;
    const int first = chunkOf(r.left());
    const int last = lastChunkOf(r.right());
    for (int y = r.top(); y <= r.bottom(); ++y)
        takeChunks(y, first, last);
    return image_;
}

void LazyPictureCopy::takePixel(int x, int y) {
    if (!isLazy() || x < 0 || y < 0 || x >= original_.width() || y >= original_.height())
        return;
    const int first = chunkOf(x);
    const int last = lastChunkOf(x);
    if (!isTaken(y, first) || !isTaken(y, last))
        takeChunks(y, first, last);
}

QImage& LazyPictureCopy::complete() {
    if (!isLazy())
        return image_;
    if (takenCount_ == 0) {
        // Nothing of its own yet: the copy is the original, shared until someone writes.
        image_ = original_;
    } else {
        for (int y = 0; y < original_.height(); ++y)
            takeChunks(y, 0, chunksPerRow_ - 1);
    }
    original_ = QImage();
    taken_.clear();
    takenCount_ = 0;
    return image_;
}

void LazyPictureCopy::paint(const QRect& area,
                            const std::function<void(const QImage&, const QRect&)>& paint) {
    const QRect r = area & rect();
    if (r.isEmpty())
        return;
    if (!isLazy()) {
        paint(image_, r);
        return;
    }
    const int first = chunkOf(r.left());
    const int last = lastChunkOf(r.right());
    const auto ownRow = [&](int y) {
        for (int chunk = first; chunk <= last; ++chunk) {
            if (isTaken(y, chunk))
                return true;
        }
        return false;
    };
    // Consecutive rows from the same image make one band.
    int top = r.top();
    bool own = ownRow(top);
    for (int y = r.top(); y <= r.bottom() + 1; ++y) {
        const bool rowOwn = y <= r.bottom() && ownRow(y);
        if (y <= r.bottom() && rowOwn == own)
            continue;
        const QRect band(r.left(), top, r.width(), y - top);
        if (own) {
            take(band);
            paint(image_, band);
        } else {
            paint(original_, band);
        }
        top = y;
        own = rowOwn;
    }
}

bool LazyPictureCopy::writeTakenInto(QImage& target) {
    if (!isLazy() || target.cacheKey() != original_.cacheKey())
        return false;
    // Our hold on the data goes first, so that writing does not make target copy it.
    original_ = QImage();
    if (takenCount_ > 0) {
        uchar* const out = target.bits();
        const qsizetype outLine = target.bytesPerLine();
        const uchar* const in = image_.constBits();
        const qsizetype inLine = image_.bytesPerLine();
        for (std::size_t word = 0; word < taken_.size(); ++word) {
            for (std::uint64_t bits = taken_[word]; bits != 0; bits &= bits - 1) {
                const std::size_t b = word * 64 + static_cast<std::size_t>(std::countr_zero(bits));
                const int y = static_cast<int>(b / static_cast<std::size_t>(chunksPerRow_));
                const int chunk = static_cast<int>(b % static_cast<std::size_t>(chunksPerRow_));
                std::memcpy(out + qsizetype(y) * outLine + chunkStart(chunk),
                            in + qsizetype(y) * inLine + chunkStart(chunk),
                            static_cast<std::size_t>(chunkLength(chunk)));
            }
        }
    }
    *this = LazyPictureCopy(target);
    return true;
}
