/*
 * Gathers the old colours of pixels about to be overwritten and later tells what they were.
 * keepBefore() appends to an unsorted pending list; commit() sorts that and merges it into the
 * kept list, which at() searches by halving, so newly gathered pixels are not found until commit()
 * has run. The first colour gathered for a pixel wins, so each row must be handed over before its
 * bytes are written.
 */
#include "bitmap/loaded_pixels.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

QRgb colourAt(const QImage& picture, int x, const uchar* row) {
    switch (picture.format()) {
        case QImage::Format_RGB888: {
            const uchar* p = row + 3 * qsizetype(x);
            return qRgb(p[0], p[1], p[2]);
        }
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
        case QImage::Format_ARGB32_Premultiplied: {
            QRgb p;
            std::memcpy(&p, row + 4 * qsizetype(x), sizeof p);
            return p;
        }
        default:
            return 0;  // not reached: the caller reads other formats through QImage::pixel
    }
}

bool readsRows(QImage::Format format) {
    return format == QImage::Format_RGB888 || format == QImage::Format_RGB32 ||
           format == QImage::Format_ARGB32 || format == QImage::Format_ARGB32_Premultiplied;
}

}  // namespace

void LoadedPixels::clear() {
    kept_ = {};
    // Pending pixels go too, or the next commit() would bring in colours of the former picture.
    pending_ = {};
    full_ = false;
}

void LoadedPixels::keepBefore(const QImage& picture, int y, qsizetype firstByte,
                              const uchar* incoming, qsizetype length) {
    const int bytesPerPixel = picture.depth() / 8;
    if (picture.depth() % 8 != 0 || y < 0 || y >= picture.height() || length <= 0)
        return;
    const uchar* row = picture.constScanLine(y);
    const qsizetype rowBytes = qsizetype(picture.width()) * bytesPerPixel;
    const qsizetype end = std::min(firstByte + length, rowBytes);
    int last = -1;  // the pixel kept last, so that a pixel of several changed bytes counts once
    // Starting at 0 for a negative firstByte keeps both sides aligned: with firstByte -3, byte 0
    // is compared with incoming[3].
    for (qsizetype b = std::max<qsizetype>(0, firstByte); b < end; ++b) {
        if (row[b] == incoming[b - firstByte])
            continue;
        // At 3 bytes a pixel, bytes 6, 7 and 8 all give x = 2.
        const int x = static_cast<int>(b / bytesPerPixel);
        if (x == last)
            continue;
        last = x;
        // Pending pixels count before duplicates are dropped, so the limit can be met early. What
        // was gathered so far stays, and full_ stays set until clear().
        if ((kept_.size() + pending_.size() + 1) * sizeof(Kept) > kMaxBytes) {
            full_ = true;
            return;
        }
        const QRgb colour =
            readsRows(picture.format()) ? colourAt(picture, x, row) : picture.pixel(x, y);
        pending_.push_back({y, x, colour});
    }
}

void LoadedPixels::keepBeforeReplacing(const QImage& picture, const QImage& next) {
    if (picture.size() != next.size() || picture.format() != next.format() ||
        picture.depth() % 8 != 0) {
        return;
    }
    const qsizetype rowBytes = qsizetype(picture.width()) * (picture.depth() / 8);
    for (int y = 0; y < picture.height(); ++y) {
        const uchar* now = picture.constScanLine(y);
        const uchar* then = next.constScanLine(y);
        // Equal pointers mean the two pictures share the row's data, so nothing can differ.
        if (now != then && std::memcmp(now, then, static_cast<std::size_t>(rowBytes)) != 0)
            keepBefore(picture, y, 0, then, rowBytes);
    }
    commit();
}

void LoadedPixels::commit() {
    if (pending_.empty())
        return;
    // Stable, so that entries for the same pixel stay in the order gathered and unique() leaves
    // the earliest.
    std::stable_sort(pending_.begin(), pending_.end(), before);
    // One colour per pixel: the first gathered, and the one kept before it over either.
    pending_.erase(
        std::unique(pending_.begin(), pending_.end(),
                    [](const Kept& a, const Kept& b) { return a.y == b.y && a.x == b.x; }),
        pending_.end());
    std::vector<Kept> merged;
    merged.reserve(kept_.size() + pending_.size());
    auto a = kept_.begin(), b = pending_.begin();
    while (a != kept_.end() || b != pending_.end()) {
        // Takes from kept_ on a tie: for kept x = 2, 5 and pending x = 5, 7 in one row, the result
        // is 2, the kept 5, then 7.
        if (b == pending_.end() || (a != kept_.end() && !before(*b, *a))) {
            if (b != pending_.end() && !before(*a, *b))
                ++b;  // kept already: the older colour stays
            merged.push_back(*a++);
        } else {
            merged.push_back(*b++);
        }
    }
    kept_ = std::move(merged);
    pending_ = {};
}

std::vector<LoadedPixels::Kept>::const_iterator LoadedPixels::firstAtOrAfter(int x, int y) const {
    // before() ignores the colour, so the 0 here does not affect the search.
    return std::lower_bound(kept_.begin(), kept_.end(), Kept{y, x, 0}, before);
}

std::optional<QRgb> LoadedPixels::at(int x, int y) const {
    const auto it = firstAtOrAfter(x, y);
    if (it != kept_.end() && it->y == y && it->x == x)
        return it->colour;
    return std::nullopt;
}
