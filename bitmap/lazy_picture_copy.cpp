/*
 * Keeps a writable copy of a picture that takes over the original's bytes chunk by chunk, when an
 * area is about to be written, instead of duplicating everything up front. While lazy, image_
 * holds valid pixels only in the chunks marked in taken_ and original_ supplies the rest, so
 * reading has to choose the source by chunk. A separate set of bits, drawn_, marks the runs
 * announced as written; changes are searched for only there, by comparing with base_, and are
 * cached by row. Take an area before writing to it: taking fetches its bytes, marks its runs and
 * drops the cached rows.
 */
#include "bitmap/lazy_picture_copy.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "bitmap/loaded_pixels.h"

LazyPictureCopy::LazyPictureCopy(const QImage& original) {
    // A null original leaves the members as they were initialised, with image_ and drawn_ empty.
    if (original.isNull())
        return;
    base_ = original;
    // Pixels that are not whole bytes, as in 1-bit formats, cannot be addressed by byte offsets.
    // Such a picture is shared whole and drawn_ stays empty, which markDrawn, takePixel and the
    // search for changes take as nothing to record.
    if (original.depth() % 8 != 0) {
        image_ = original;
        return;
    }
    bytesPerPixel_ = original.depth() / 8;
    rowBytes_ = qsizetype(original.width()) * bytesPerPixel_;
    // Rounded up, so a shorter chunk at the end of a row gets a bit of its own.
    chunksPerRow_ = static_cast<int>((rowBytes_ + kChunkBytes - 1) / kChunkBytes);
    const std::size_t chunks =
        static_cast<std::size_t>(chunksPerRow_) * static_cast<std::size_t>(original.height());
    const auto runsPerRow = static_cast<std::size_t>((rowBytes_ + kDrawnBytes - 1) / kDrawnBytes);
    // Each row starts on a fresh 64-bit word, so findChanges can walk one row's words alone: 65
    // runs take (65 + 63) / 64 = 2 words.
    drawnWordsPerRow_ = (runsPerRow + 63) / 64;
    drawn_.assign(drawnWordsPerRow_ * static_cast<std::size_t>(original.height()), 0);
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

    // Set only once the second image exists; the early returns above leave it null. The bits of
    // taken_ run on from row to row without gaps, so 130 chunks in all take (130 + 63) / 64 = 3
    // words.
    original_ = original;
    taken_.assign((chunks + 63) / 64, 0);
}

// The last chunk of a row ends at rowBytes_, which leaves the padding behind the pixels out of the
// copying.
qsizetype LazyPictureCopy::chunkLength(int chunk) const {
    return std::min<qsizetype>(kChunkBytes, rowBytes_ - chunkStart(chunk));
}

// Copies those chunks from first to last of row y that are not held yet. Skipping the taken ones
// is a matter of correctness as well as speed: copying one again would wipe out what has been
// painted there since.
void LazyPictureCopy::takeChunks(int y, int first, int last) {
    uchar* row = nullptr;
    const uchar* source = nullptr;
    for (int chunk = first; chunk <= last; ++chunk) {
        if (isTaken(y, chunk))
            continue;
        // The row addresses are worked out at the first missing chunk, so writing again into a
        // taken area costs no more than the bit tests.
        if (!row) {
            // bits() does not copy: the copy's own image is never shared while lazy.
            row = image_.bits() + qsizetype(y) * image_.bytesPerLine();
            source = original_.constBits() + qsizetype(y) * original_.bytesPerLine();
        }
        std::memcpy(row + chunkStart(chunk), source + chunkStart(chunk),
                    static_cast<std::size_t>(chunkLength(chunk)));
        set(taken_, bit(y, chunk));
        ++takenCount_;
    }
}

// Marks the runs that the area touches, after clipping it to the picture. Marking too much only
// costs comparing time, but a written run left unmarked would hide its changes from findChanges.
void LazyPictureCopy::markDrawn(const QRect& area) {
    const QRect r = area & rect();
    if (drawn_.empty() || r.isEmpty())
        return;
    const int first = runOf(r.left());
    const int last = lastRunOf(r.right());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int run = first; run <= last; ++run)
            set(drawn_, drawnBit(y, run));
    }
    forgetChanges(r.top(), r.bottom());
}

// Has to run before the area is written, since a chunk taken afterwards would be overwritten with
// the original's bytes. Whole chunks are fetched because a write may cover just part of one.
void LazyPictureCopy::takeArea(const QRect& area) {
    if (!isLazy())
        return;
    const QRect r = area & rect();
    if (r.isEmpty())
        return;
    const int first = chunkOf(r.left());
    const int last = lastChunkOf(r.right());
    for (int y = r.top(); y <= r.bottom(); ++y)
        takeChunks(y, first, last);
}

// While the copy is lazy, the returned image can be relied on only within the area; elsewhere it
// may hold unfilled memory. The cached changes are dropped now, before the caller writes, so
// asking for changes between this call and the write would cache the old pixels again.
QImage& LazyPictureCopy::take(const QRect& area) {
    markDrawn(area);
    takeArea(area);
    return image_;
}

// The counterpart of take for a single pixel, ignoring points outside the picture. The bytes of
// one pixel may straddle two runs or two chunks, as 3-byte pixels do where a boundary is no
// multiple of 3, so both ends are marked and fetched.
void LazyPictureCopy::takePixel(int x, int y) {
    if (drawn_.empty() || x < 0 || y < 0 || x >= size().width() || y >= size().height())
        return;
    set(drawn_, drawnBit(y, runOf(x)));
    set(drawn_, drawnBit(y, lastRunOf(x)));
    forgetChanges(y, y);
    const int first = chunkOf(x);
    const int last = lastChunkOf(x);
    if (isLazy() && (!isTaken(y, first) || !isTaken(y, last)))
        takeChunks(y, first, last);
}

// Fetches what is still missing and ends the lazy state, after which image_ stands alone. It keeps
// base_ and drawn_, so changes can still be found afterwards, and marks nothing as drawn itself.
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
    // Let go only after the loop above, because takeChunks reads from it.
    original_ = QImage();
    taken_.clear();
    takenCount_ = 0;
    return image_;
}

// Cuts the area into horizontal bands and calls paint once for each, with the image that holds its
// pixels. Rows without a taken chunk in the area's columns are painted straight from the original,
// so showing them copies nothing.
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
    // Runs one row past the bottom so that the last band is closed here too. For rows 5 to 9 with
    // 7 and 8 taken, y = 7 paints 5 and 6 from the original, y = 9 paints 7 and 8 from the copy,
    // and y = 10 paints 9 from the original.
    for (int y = r.top(); y <= r.bottom() + 1; ++y) {
        const bool rowOwn = y <= r.bottom() && ownRow(y);
        if (y <= r.bottom() && rowOwn == own)
            continue;
        const QRect band(r.left(), top, r.width(), y - top);
        if (own) {
            // One taken chunk is enough to make a row the copy's, so the others in the band are
            // fetched first; otherwise unfilled memory would be painted.
            takeArea(band);
            paint(image_, band);
        } else {
            paint(original_, band);
        }
        top = y;
        own = rowOwn;
    }
}

namespace {

// The formats whose pixels readPixel() reads from their bytes: those the program shows.
bool readsDirectly(QImage::Format format) {
    return format == QImage::Format_RGB888 || format == QImage::Format_RGB32 ||
           format == QImage::Format_ARGB32;
}

// One pixel as RGB32, from its bytes in a row of a format that readsDirectly().
QRgb readPixel(QImage::Format format, const uchar* p) {
    if (format == QImage::Format_RGB888)
        return qRgb(p[0], p[1], p[2]);
    // Copied out instead of read through a cast pointer, so p needs no alignment.
    QRgb pixel;
    std::memcpy(&pixel, p, sizeof pixel);
    return pixel | 0xff000000u;
}

// `count` pixels of a row at x, x + step ... as RGB32, from the bytes of a row of a format that
// readsDirectly(): the loop of every repaint that reads the picture itself.
void readPixels(QImage::Format format, const uchar* row, int x, int step, int count, QRgb* out) {
    if (format == QImage::Format_RGB888) {
        const uchar* p = row + qsizetype(x) * 3;
        // Both x and step count pixels: a step of 8 moves p by 24 bytes. The address prefetched
        // below may lie beyond the row, which is allowed because a prefetch does not fault.
        const qsizetype stride = qsizetype(step) * 3;
        for (int i = 0; i < count; ++i, p += stride) {
            // Zoomed out the pixels lie far apart: the rows read are asked for ahead.
            __builtin_prefetch(p + 1024);
            out[i] = 0xff000000u | (QRgb(p[0]) << 16) | (QRgb(p[1]) << 8) | p[2];
        }
        return;
    }
    const auto* p = reinterpret_cast<const QRgb*>(row) + x;
    for (int i = 0; i < count; ++i, p += step)
        out[i] = *p | 0xff000000u;
}

}  // namespace

// Reads the row as it looks now, with what was drawn, and takes no chunks in doing so. The caller
// must keep y and every x + i * step inside the picture; nothing but an empty count is checked
// here.
void LazyPictureCopy::sampleRow(int y, int x, int step, int count, QRgb* out) const {
    if (count <= 0)
        return;
    const QImage& own = image_;
    const QImage::Format format = own.format();
    if (!readsDirectly(format)) {
        // Formats this program does not show: slow, but right.
        for (int i = 0; i < count; ++i) {
            const int at = x + i * step;
            const bool mine = !isLazy() || (isTaken(y, chunkOf(at)) && isTaken(y, lastChunkOf(at)));
            out[i] = (mine ? own : original_).pixel(at, y) | 0xff000000u;
        }
        return;
    }
    const uchar* ownRow = own.constScanLine(y);
    if (!isLazy()) {
        readPixels(format, ownRow, x, step, count, out);
        return;
    }
    // A chunk at a time from the image that holds it; a pixel across two chunks is the copy's
    // only when both are taken.
    const uchar* originalRow = original_.constScanLine(y);
    for (int i = 0; i < count;) {
        const int at = x + i * step;
        const int chunk = chunkOf(at);
        if (lastChunkOf(at) != chunk) {
            const bool mine = isTaken(y, chunk) && isTaken(y, chunk + 1);
            readPixels(format, mine ? ownRow : originalRow, at, 1, 1, out + i);
            ++i;
            continue;
        }
        // The last pixel whose bytes all lie in this chunk.
        const int lastWhole = static_cast<int>(chunkStart(chunk + 1) / bytesPerPixel_) - 1;
        // Counts the pixel at `at` and the steps after it that stay within lastWhole: for at = 10,
        // step = 4 and lastWhole = 21 that is 11 / 4 + 1 = 3 pixels, namely 10, 14 and 18. The
        // pixel at `at` lies whole in the chunk, so n is at least 1 and the loop moves on. In a
        // row's last chunk lastWhole may exceed the width, and count - i is the bound.
        const int n = std::min(count - i, (lastWhole - at) / step + 1);
        readPixels(format, isTaken(y, chunk) ? ownRow : originalRow, at, step, n, out + i);
        i += n;
    }
}

// Fills one tile of samples_, in which sample (i, j) is the picture's pixel at (i * kSampleStep, j
// * kSampleStep). Tiles at the right and bottom edges are cut to the size of samples_. The source
// is base_, not the copy, so drawing does not outdate a tile.
void LazyPictureCopy::makeSampleTile(int tileRow, int tile) {
    const int top = tileRow * kSampleTileHeight;
    const int bottom = std::min(top + kSampleTileHeight, samples_.height()) - 1;
    const int left = tile * kSampleTileWidth;
    const int right = std::min(left + kSampleTileWidth, samples_.width()) - 1;
    const QImage::Format format = base_.format();
    for (int j = top; j <= bottom; ++j) {
        const int y = j * kSampleStep;
        auto* out = reinterpret_cast<QRgb*>(samples_.scanLine(j));
        if (!readsDirectly(format)) {
            for (int i = left; i <= right; ++i)
                out[i] = base_.pixel(i * kSampleStep, y) | 0xff000000u;
            continue;
        }
        readPixels(format, base_.constScanLine(y), left * kSampleStep, kSampleStep,
                   right - left + 1, out + left);
    }
    sampled_[static_cast<std::size_t>(tileRow * sampleTilesAcross_ + tile)] = true;
}

// Sets up the sample image and its grid of tiles on first use, without reading a pixel yet. Sizes
// are rounded up, so a remainder at an edge still gets a sample. If the allocation fails, samples_
// stays null and the next call tries again.
bool LazyPictureCopy::haveSamples() {
    if (samples_.isNull() && !base_.isNull()) {
        const QSize size = base_.size();
        samples_ = QImage((size.width() + kSampleStep - 1) / kSampleStep,
                          (size.height() + kSampleStep - 1) / kSampleStep, QImage::Format_RGB32);
        sampleTilesAcross_ = (samples_.width() + kSampleTileWidth - 1) / kSampleTileWidth;
        const int tilesDown = (samples_.height() + kSampleTileHeight - 1) / kSampleTileHeight;
        sampled_.assign(static_cast<std::size_t>(sampleTilesAcross_ * tilesDown), false);
        nextSampleTile_ = 0;
    }
    return !samples_.isNull();
}

// Makes up to `tiles` missing tiles ahead of need and returns whether there are tiles left to
// visit, so the work can be spread over many calls. Tiles that sampleCopiedRow has already made
// are passed over without counting.
bool LazyPictureCopy::makeSamples(int tiles) {
    if (!haveSamples())
        return false;
    for (; nextSampleTile_ < sampled_.size() && tiles > 0; ++nextSampleTile_) {
        if (sampled_[nextSampleTile_])
            continue;
        const int tile = static_cast<int>(nextSampleTile_);
        // Tiles are numbered row by row: with 5 across, number 13 is tile 3 of tile row 2,
        // counting from 0.
        makeSampleTile(tile / sampleTilesAcross_, tile % sampleTilesAcross_);
        --tiles;
    }
    return nextSampleTile_ < sampled_.size();
}

// Reads a row of the picture as it was when copied, without anything drawn since. Once step
// reaches kSampleStep the samples are used, and the result is exact only if x, y and step are
// multiples of kSampleStep, because the divisions round down.
void LazyPictureCopy::sampleCopiedRow(int y, int x, int step, int count, QRgb* out) {
    if (count <= 0)
        return;
    const QImage::Format format = base_.format();
    if (step < kSampleStep || !haveSamples()) {
        // From the picture itself (also where there is no room for samples).
        if (readsDirectly(format)) {
            readPixels(format, base_.constScanLine(y), x, step, count, out);
            return;
        }
        for (int i = 0; i < count; ++i)
            out[i] = base_.pixel(x + i * step, y) | 0xff000000u;
        return;
    }
    const int j = y / kSampleStep;
    const int first = x / kSampleStep;
    const int every = step / kSampleStep;
    // The last sample needed, inclusive, so that the loop below makes the missing tiles up to the
    // one holding it and none beyond. With first = 6, every = 2 and count = 4 it is 6 + 3 * 2 =
    // 12.
    const int last = first + (count - 1) * every;
    const int tileRow = j / kSampleTileHeight;
    for (int tile = first / kSampleTileWidth; tile <= last / kSampleTileWidth; ++tile) {
        if (!sampled_[static_cast<std::size_t>(tileRow * sampleTilesAcross_ + tile)])
            makeSampleTile(tileRow, tile);
    }
    const auto* row = reinterpret_cast<const QRgb*>(samples_.constScanLine(j));
    if (every == 1) {
        std::memcpy(out, row + first, static_cast<std::size_t>(count) * sizeof(QRgb));
        return;
    }
    for (int i = 0, at = first; i < count; ++i, at += every)
        out[i] = row[at];
}

// Makes the area's rows be compared again, for pixels written after their changes were cached. It
// marks nothing as drawn, so a write to runs that were not marked stays unseen.
void LazyPictureCopy::changed(const QRect& area) {
    const QRect r = area & rect();
    if (!r.isEmpty())
        forgetChanges(r.top(), r.bottom());
}

void LazyPictureCopy::forgetChanges(int top, int bottom) {
    if (changesKnown_.empty())
        return;
    for (int y = top; y <= bottom; ++y)
        changesKnown_[static_cast<std::size_t>(y)] = false;
    // Moves the search ahead back to the first forgotten row, which findChangesAhead would
    // otherwise have passed for good.
    nextUnknownRow_ = std::min(nextUnknownRow_, top);
}

// Compares up to `rows` rows that are not cached and returns whether there are rows left to visit.
// Rows that changesOfRow has already cached do not count against the limit.
bool LazyPictureCopy::findChangesAhead(int rows) const {
    if (drawn_.empty() || base_.isNull())
        return false;
    const int height = size().height();
    for (; nextUnknownRow_ < height && rows > 0; ++nextUnknownRow_) {
        if (!changesKnown_.empty() && changesKnown_[static_cast<std::size_t>(nextUnknownRow_)])
            continue;
        changesOfRow(nextUnknownRow_);
        --rows;
    }
    return nextUnknownRow_ < height;
}

// Lists the pixels of row y that differ from the picture, in ascending x, an order that
// firstChangedInBlocks relies on for its binary search. A BytesPerPixel of 0 means that the size
// is taken from bytesPerPixel_ at run time.
template <int BytesPerPixel>
void LazyPictureCopy::findChanges(int y, std::vector<Change>& changes) const {
    const int bpp = BytesPerPixel > 0 ? BytesPerPixel : bytesPerPixel_;
    const QImage::Format format = image_.format();
    changes.clear();
    const std::uint64_t* words = drawn_.data() + static_cast<std::size_t>(y) * drawnWordsPerRow_;
    const uchar* ownRow = nullptr;
    const uchar* baseRow = nullptr;
    for (std::size_t word = 0; word < drawnWordsPerRow_; ++word) {
        // Visits just the set bits, clearing the lowest each time: 1100 in binary gives bit 2,
        // becomes 1000, then gives bit 3.
        for (std::uint64_t bits = words[word]; bits != 0; bits &= bits - 1) {
            const int run = static_cast<int>(word * 64) + std::countr_zero(bits);
            // The pixels whose first byte lies in this run; one that reaches into the next is
            // compared here whole, unless the next was not drawn on (then neither was it).
            const qsizetype start = qsizetype(run) * kDrawnBytes;
            const qsizetype end = std::min(start + kDrawnBytes, rowBytes_);
            // If a run covered bytes 64 to 127 of 3-byte pixels, from would be 66 / 3 = 22,
            // starting at byte 66, and to would be 127 / 3 = 42, whose bytes 126 to 128 reach into
            // the next run.
            const int from = static_cast<int>((start + bpp - 1) / bpp);
            int to = static_cast<int>((end - 1) / bpp);
            const int toRun = static_cast<int>((qsizetype(to) * bpp + bpp - 1) / kDrawnBytes);
            // An unmarked run may lie in a chunk the copy has not taken, whose unfilled bytes
            // would pass for a change.
            if (toRun != run && !isDrawn(y, toRun))
                --to;
            if (!ownRow) {
                ownRow = image_.constScanLine(y);
                baseRow = base_.constScanLine(y);
            }
            for (int x = from; x <= to; ++x) {
                const qsizetype at = qsizetype(x) * bpp;
                // All bytes of the pixel count, so one whose alpha alone differs is listed too,
                // while one painted back to its old value is not.
                if (std::memcmp(ownRow + at, baseRow + at, static_cast<std::size_t>(bpp)) != 0) {
                    changes.push_back({x, readsDirectly(format)
                                              ? readPixel(format, ownRow + at)
                                              : image_.pixel(x, y) | 0xff000000u});
                }
            }
        }
    }
}

// Up to kInPlace changes are stored in the object itself, which saves an allocation; longer lists
// get a block of exactly their size. The previous block is released first, as a row may be
// compared many times.
void LazyPictureCopy::RowChanges::assign(const std::vector<Change>& changes) {
    count = static_cast<int>(changes.size());
    more.reset();
    if (count > kInPlace)
        more = std::make_unique<Change[]>(changes.size());
    std::copy(changes.begin(), changes.end(), count > kInPlace ? more.get() : inPlace);
}

// Returns the cached changes of row y, comparing the row first if it is new or was forgotten.
// Although const, it writes the caches and the shared scratch list found_, so two threads must not
// call it on the same object at once.
const LazyPictureCopy::RowChanges& LazyPictureCopy::changesOfRow(int y) const {
    if (changesKnown_.empty()) {
        changes_ = std::vector<RowChanges>(static_cast<std::size_t>(size().height()));
        changesKnown_.assign(static_cast<std::size_t>(size().height()), false);
    }
    RowChanges& row = changes_[static_cast<std::size_t>(y)];
    if (!changesKnown_[static_cast<std::size_t>(y)]) {
        // The formats the program shows with their pixel size known to the compiler: the
        // divisions by it become multiplications.
        switch (bytesPerPixel_) {
            case 3:
                findChanges<3>(y, found_);
                break;
            case 4:
                findChanges<4>(y, found_);
                break;
            default:
                findChanges<0>(y, found_);
                break;
        }
        row.assign(found_);
        changesKnown_[static_cast<std::size_t>(y)] = true;
    }
    return row;
}

// Reports for each block the first changed pixel in reading order, and nothing for blocks without
// a change. Blocks are counted from the area's top left corner even where that lies outside the
// picture, so clipping does not shift the grid.
void LazyPictureCopy::firstChangedInBlocks(
    const QRect& area, int block,
    const std::function<void(int i, int j, QRgb colour)>& found) const {
    const QRect r = area & rect();
    if (drawn_.empty() || r.isEmpty() || base_.isNull() || block < 1)
        return;
    if (image_.constBits() == base_.constBits())
        return;  // complete and still sharing the picture's data: nothing drawn differs
    // Blocks are a power of two wide when they are a zoom's: a shift instead of a division.
    const int shift = std::has_single_bit(static_cast<unsigned>(block))
                          ? std::countr_zero(static_cast<unsigned>(block))
                          : -1;
    const auto blocks = [&](int length) { return shift >= 0 ? length >> shift : length / block; };
    // The first column of blocks that touches the picture: with area.left() = -10, r.left() = 0
    // and blocks of 4 it is 10 / 4 = 2, so block 2 uses done[0].
    const int blockFirst = blocks(r.left() - area.left());
    // Which blocks of the current row of blocks have their change.
    std::vector<char> done(
        static_cast<std::size_t>(blocks(r.right() - area.left()) - blockFirst + 1));
    std::size_t left = 0;  // blocks of the row without one yet
    int blockRow = -1;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const int j = blocks(y - area.top());
        if (j != blockRow) {
            blockRow = j;
            std::fill(done.begin(), done.end(), 0);
            left = done.size();
        }
        // With a change found in every block of this row of blocks, its remaining rows need no
        // comparing.
        if (left == 0)
            continue;
        const RowChanges& row = changesOfRow(y);
        const Change* c = std::lower_bound(row.begin(), row.end(), r.left(),
                                           [](const Change& a, int x) { return a.x < x; });
        for (; c != row.end() && c->x <= r.right(); ++c) {
            const int b = blocks(c->x - area.left());
            char& blockDone = done[static_cast<std::size_t>(b - blockFirst)];
            if (blockDone)
                continue;
            blockDone = 1;
            --left;
            found(b, j, c->colour);
        }
    }
}

// Writes the taken chunks back into target and starts over as a lazy copy of the result, with no
// marks or cached changes. Equal cache keys show that target still has the original's content, so
// the chunks not taken already match; otherwise it returns false and alters nothing.
bool LazyPictureCopy::writeTakenInto(QImage& target, LoadedPixels* loaded) {
    if (!isLazy() || target.cacheKey() != original_.cacheKey())
        return false;
    // Our hold on the data goes first, so that writing does not make target copy it.
    original_ = QImage();
    // This shares the same data as original_, so keeping it would still make target.bits() copy
    // the whole picture.
    base_ = QImage();
    samples_ = QImage();
    if (takenCount_ > 0) {
        uchar* const out = target.bits();
        const qsizetype outLine = target.bytesPerLine();
        const uchar* const in = image_.constBits();
        const qsizetype inLine = image_.bytesPerLine();
        for (std::size_t word = 0; word < taken_.size(); ++word) {
            for (std::uint64_t bits = taken_[word]; bits != 0; bits &= bits - 1) {
                const std::size_t b = word * 64 + static_cast<std::size_t>(std::countr_zero(bits));
                // Undoes the row by row numbering of the bits: with 3 chunks per row, bit 7 is row
                // 2, chunk 1.
                const int y = static_cast<int>(b / static_cast<std::size_t>(chunksPerRow_));
                const int chunk = static_cast<int>(b % static_cast<std::size_t>(chunksPerRow_));
                const uchar* from = in + qsizetype(y) * inLine + chunkStart(chunk);
                // Comes before the memcpy, while target still holds the old bytes of this chunk
                // and `from` the new ones.
                if (loaded)
                    loaded->keepBefore(target, y, chunkStart(chunk), from, chunkLength(chunk));
                std::memcpy(out + qsizetype(y) * outLine + chunkStart(chunk), from,
                            static_cast<std::size_t>(chunkLength(chunk)));
            }
        }
        if (loaded)
            loaded->commit();
    }
    *this = LazyPictureCopy(target);
    return true;
}
