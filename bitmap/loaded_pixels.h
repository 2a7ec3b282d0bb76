#pragma once
// The full-size picture's own colours where marks have since been drawn into it: for each pixel a
// mark changed, its colour as the picture was loaded. "Full Size" draws the marks of the
// full-size view into the full-size picture, and they stay there; what measures the picture (Auto
// Length) reads these colours instead, so that it sees the scan and never a mark. Only the pixels
// that changed are kept, in order, 12 bytes each, up to kMaxBytes.

#include <QImage>
#include <QRect>
#include <QRgb>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

class LoadedPixels {
public:
    // At most this much is kept (about 1.4 million pixels of marks); marks drawn beyond it are
    // not kept, and full() says so.
    static constexpr std::size_t kMaxBytes = std::size_t(16) << 20;

    // Forgets every pixel: the picture was replaced.
    void clear();

    // Before `length` bytes of row y of `picture` from byte `firstByte` on are overwritten by
    // `incoming`: keeps the colour of each pixel whose bytes change there, unless one is kept for
    // it already (the first colour is the loaded one). Pictures whose pixels are not whole bytes
    // are not kept. Call commit() when the writing is done.
    void keepBefore(const QImage& picture, int y, qsizetype firstByte, const uchar* incoming,
                    qsizetype length);
    // Before `picture` is replaced by `next` (the same size and format): keeps the colour of every
    // pixel that differs, then commits.
    void keepBeforeReplacing(const QImage& picture, const QImage& next);
    // Takes in what keepBefore() gathered.
    void commit();

    // The loaded colour of (x, y), when a mark changed it.
    std::optional<QRgb> at(int x, int y) const;
    // Calls visit(x, y, colour) for every pixel kept within `rect`, row after row.
    template <typename Visit>
    void forEachIn(const QRect& rect, Visit&& visit) const;

    bool empty() const { return kept_.empty(); }
    std::size_t count() const { return kept_.size(); }
    std::size_t bytes() const { return kept_.capacity() * sizeof(Kept); }
    // Marks were drawn beyond what may be kept: those beyond are read as they are.
    bool full() const { return full_; }

private:
    struct Kept {
        std::int32_t y, x;
        QRgb colour;
    };
    static bool before(const Kept& a, const Kept& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; }
    std::vector<Kept>::const_iterator firstAtOrAfter(int x, int y) const;

    std::vector<Kept> kept_;     // in order of rows, then columns
    std::vector<Kept> pending_;  // gathered by keepBefore, in the order it was called
    bool full_ = false;
};

template <typename Visit>
void LoadedPixels::forEachIn(const QRect& rect, Visit&& visit) const {
    if (kept_.empty() || rect.isEmpty())
        return;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        auto it = firstAtOrAfter(rect.left(), y);
        if (it == kept_.end())
            return;
        if (it->y > y) {
            // Nothing more in this row: on to the next row that has anything.
            y = it->y - 1;
            continue;
        }
        for (; it != kept_.end() && it->y == y && it->x <= rect.right(); ++it)
            visit(static_cast<int>(it->x), y, it->colour);
    }
}
