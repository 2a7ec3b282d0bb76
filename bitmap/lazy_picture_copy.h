#pragma once
// A copy of a picture that takes the original's pixels only where they are first needed, a chunk
// of a row at a time. Showing a 139 Mpx picture and marking it then costs what the marks and the
// repaints next to them cover, instead of a copy of the whole picture on the first mark. The
// original is held as an implicitly shared QImage, which Qt never lets change under the copy
// (whoever writes to another copy of it gets pixels of their own): the copy is a true snapshot.
//
// Lazy: pixels not taken yet are the original's. Complete: the copy is an ordinary QImage, which
// may still share its data the Qt way. Pictures whose pixels are not whole bytes start complete.
// Either way the copy knows where it was drawn on (in runs of 64 bytes of a row) and the picture
// it copies, so that it can tell the pixels drawn on (marks) from the picture's own.

#include <QImage>
#include <QRect>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class LoadedPixels;

class LazyPictureCopy {
public:
    LazyPictureCopy() = default;
    explicit LazyPictureCopy(const QImage& original);

    bool isNull() const { return image_.isNull() && original_.isNull(); }
    QSize size() const { return isLazy() ? original_.size() : image_.size(); }
    QRect rect() const { return QRect(QPoint(0, 0), size()); }
    bool isLazy() const { return !original_.isNull(); }

    // Takes the pixels of `area` (clipped to the picture) and returns the image that holds the
    // copy's pixels, to draw on within what was taken: while lazy, its other pixels are not set.
    // The reference must not be copied from while the copy is lazy. What is taken here counts as
    // drawn on.
    QImage& take(const QRect& area);
    // take() for one pixel; cheap when it is taken already.
    void takePixel(int x, int y);
    // The image take() returns, without taking anything: for what only needs its size and dots
    // per metre, or to draw on pixels taken before.
    QImage& drawable() { return image_; }

    // The whole copy: takes every pixel not taken yet, after which the copy is complete.
    QImage& complete();

    // Calls paint(source, band) for bands of whole rows that together cover `area` (clipped),
    // each with the image that holds its pixels: the original where nothing in the band's span
    // was taken, the copy's own otherwise (the rest of the span is taken first).
    void paint(const QRect& area, const std::function<void(const QImage&, const QRect&)>& paint);

    // The copy's pixels of row y at columns x, x + step ... (`count` of them, each within the
    // picture; step at least 1) into `out`, as RGB32, each read from the image that holds it:
    // nothing is taken, whatever the zoom.
    void sampleRow(int y, int x, int step, int count, QRgb* out) const;

    // Zoomed out by `step`: the pixels of the picture copied at (x + i * step, y) for i below
    // `count`, as RGB32, into `out`, within the picture; the pixels drawn on are not among them
    // (see firstChangedInBlocks). From kSampleStep on (x and y its multiples) they are read from
    // samples of every 16th pixel of every 16th row, made a tile at a time when first asked for:
    // the picture's own rows lie too far apart to read quickly.
    void sampleCopiedRow(int y, int x, int step, int count, QRgb* out);
    // Makes up to `tiles` of those samples not made yet; false when all are made. A view that is
    // zoomed out calls it while idle, so that its next steps out find them.
    bool makeSamples(int tiles);
    // Samples of every kSampleStep-th pixel and row: 1/256 of the picture, 4 bytes each (2.2 MB
    // for 139 Mpx). Views from 1/2 to 1/8 read the picture itself, as fast as a plain loop can.
    static constexpr int kSampleStep = 16;

    // Of the blocks of `block` x `block` pixels that tile `area` from its top-left corner: calls
    // found(i, j, colour) once for each block (the i-th across, the j-th down) that holds a pixel
    // drawn on that now differs from the picture copied, with the copy's colour (as RGB32) of the
    // first such pixel, row after row. Costs what the runs drawn on within `area` hold, and within
    // a block only up to its first change; not what the area holds. With a block of 1, every
    // pixel drawn on that differs is found.
    void firstChangedInBlocks(const QRect& area, int block,
                              const std::function<void(int i, int j, QRgb colour)>& found) const;

    // Pixels of `area` were written through drawable() (taken back, put back again): the marks
    // there are looked for again. take() and takePixel() need no such word.
    void changed(const QRect& area);
    // Finds the marks of up to `rows` rows whose marks are not known yet, ahead of the repaints
    // that show them zoomed out; false when all are known.
    bool findChangesAhead(int rows) const;

    // When the copy is lazy and `target` holds its original's very data (same cache key), writes
    // only the taken pixels into `target`, which then equals the copy, makes the copy a new lazy
    // copy of `target`, and returns true. Otherwise returns false and changes nothing. `target` is
    // written in place unless something else still shares its data. With `loaded`, the colours
    // of target's pixels that change are kept there first (the scan's own, under the marks).
    bool writeTakenInto(QImage& target, LoadedPixels* loaded = nullptr);

    // Bytes of a row taken at once: one page of memory.
    static constexpr int kChunkBytes = 4096;

private:
    std::size_t bit(int y, int chunk) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(chunksPerRow_) +
               static_cast<std::size_t>(chunk);
    }
    bool isTaken(int y, int chunk) const { return isSet(taken_, bit(y, chunk)); }
    // Drawn on: one bit per run of kDrawnBytes bytes of a row, each row in whole words.
    int runOf(int x) const { return x * bytesPerPixel_ / kDrawnBytes; }
    int lastRunOf(int x) const { return (x * bytesPerPixel_ + bytesPerPixel_ - 1) / kDrawnBytes; }
    std::size_t drawnBit(int y, int run) const {
        return static_cast<std::size_t>(y) * drawnWordsPerRow_ * 64 + static_cast<std::size_t>(run);
    }
    bool isDrawn(int y, int run) const { return isSet(drawn_, drawnBit(y, run)); }
    // A pixel that differs: its column and the copy's colour there (as RGB32), so that a
    // repaint need not read the picture to show it.
    struct Change {
        int x;
        QRgb colour;
    };
    // The pixels of one row that differ, left to right: a few in place (a line crosses a row in
    // a pixel or two), more on the heap.
    struct RowChanges {
        static constexpr int kInPlace = 3;
        int count = 0;
        Change inPlace[kInPlace];
        std::unique_ptr<Change[]> more;
        const Change* begin() const { return count <= kInPlace ? inPlace : more.get(); }
        const Change* end() const { return begin() + count; }
        void assign(const std::vector<Change>& changes);
    };
    // The pixels of row y drawn on that differ from the picture copied, found again only when
    // the row was drawn on since. findChanges looks them up among the runs drawn on, for pixels
    // of BytesPerPixel bytes (0: bytesPerPixel_).
    const RowChanges& changesOfRow(int y) const;
    template <int BytesPerPixel>
    void findChanges(int y, std::vector<Change>& changes) const;
    void forgetChanges(int top, int bottom);
    static bool isSet(const std::vector<std::uint64_t>& bits, std::size_t b) {
        return (bits[b / 64] >> (b % 64)) & 1u;
    }
    static void set(std::vector<std::uint64_t>& bits, std::size_t b) {
        bits[b / 64] |= std::uint64_t(1) << (b % 64);
    }
    // The pixels of `area` (clipped) count as drawn on.
    void markDrawn(const QRect& area);
    // take() without counting as drawn on: for painting.
    void takeArea(const QRect& area);
    // The chunks that hold pixel x's first and last byte: a 3-byte pixel can lie across two.
    int chunkOf(int x) const { return x * bytesPerPixel_ / kChunkBytes; }
    int lastChunkOf(int x) const { return (x * bytesPerPixel_ + bytesPerPixel_ - 1) / kChunkBytes; }
    // Takes chunks first..last of row y that are not taken yet.
    void takeChunks(int y, int first, int last);
    // The byte range of a chunk within a row.
    qsizetype chunkStart(int chunk) const { return qsizetype(chunk) * kChunkBytes; }
    qsizetype chunkLength(int chunk) const;

    QImage original_;  // null unless lazy
    QImage image_;     // the copy's own pixels; while lazy, only the taken ones are set
    QImage base_;      // the picture copied, for as long as the copy lives; never written to
    int bytesPerPixel_ = 0;
    qsizetype rowBytes_ = 0;  // bytes of a row that hold pixels
    int chunksPerRow_ = 0;
    std::vector<std::uint64_t> taken_;  // one bit per chunk of each row, row after row
    // Every 16th pixel of every 16th row of base_, and which tiles of kSampleTileWidth x
    // kSampleTileHeight samples are made, row of tiles after row; nothing until first asked for.
    QImage samples_;
    std::vector<bool> sampled_;
    int sampleTilesAcross_ = 0;
    static constexpr int kSampleTileWidth = 128;
    static constexpr int kSampleTileHeight = 16;
    std::size_t nextSampleTile_ = 0;  // none before it is missing
    // samples_ allocated; false when there is no room for it.
    bool haveSamples();
    void makeSampleTile(int tileRow, int tile);
    // Runs drawn on; empty for pictures whose pixels are not whole bytes. Finer than chunks, so
    // that finding the marks of a long line compares little more than the line.
    std::vector<std::uint64_t> drawn_;
    std::size_t drawnWordsPerRow_ = 0;
    static constexpr int kDrawnBytes = 64;
    // The pixels that differ, row after row, for the rows looked at since they were last drawn
    // on: what a zoomed-out repaint shows of the marks costs what they hold, not a look at the
    // picture's rows. Nothing until first asked for.
    mutable std::vector<RowChanges> changes_;
    mutable std::vector<bool> changesKnown_;
    mutable std::vector<Change> found_;  // reused while finding them
    mutable int nextUnknownRow_ = 0;     // none before it is unknown
    std::int64_t takenCount_ = 0;
};
