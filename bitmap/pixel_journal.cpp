/*
 * Records what drawing changes on a picture and replays it either way. Entries stand in drawing
 * order, and each points at a stretch of one of two shared arrays: old colours for a line, changed
 * pixels for a patch. A line stores no positions, so the picture given to takeOff() must have the
 * size it had in keepLine(), or the colours would land on other pixels.
 */
#include "bitmap/pixel_journal.h"

#include "bitmap/line_raster.h"

namespace {

QRect areaOf(QPoint topLeft, QPoint bottomRight) {
    return QRect(topLeft, bottomRight);
}

}  // namespace

void PixelJournal::keepLine(const QImage& image, QPoint from, QPoint to, QRgb colour) {
    Entry e{from, to, colour, false, oldColours_.size(), 0};
    traceLine(image.size(), from, to,
              [&](int x, int y) { oldColours_.push_back(image.pixel(x, y)); });
    e.count = oldColours_.size() - e.first;
    if (e.count > 0)
        entries_.push_back(e);
}

void PixelJournal::keepPatch(const QImage& image, const QRect& area, const QImage& before) {
    const QRect r = area & image.rect();
    if (r.isEmpty() || before.size() != area.size())
        return;
    Entry e{r.topLeft(), r.bottomRight(), 0, true, patchPixels_.size(), 0};
    // Where the clipped area begins within `before`: an area starting at x = -5 is clipped to 0,
    // so image column 0 is compared with column 5 of `before`.
    const QPoint offset = r.topLeft() - area.topLeft();
    for (int y = 0; y < r.height(); ++y) {
        for (int x = 0; x < r.width(); ++x) {
            const QRgb was = before.pixel(offset.x() + x, offset.y() + y);
            const QRgb is = image.pixel(r.left() + x, r.top() + y);
            if (was != is)
                patchPixels_.push_back({std::uint32_t(y * r.width() + x), was, is});
        }
    }
    e.count = patchPixels_.size() - e.first;
    if (e.count > 0)
        entries_.push_back(e);
}

QRect PixelJournal::writePatch(QImage& image, const Entry& patch, bool after) const {
    const QRect area = areaOf(patch.from, patch.to);
    for (std::size_t i = patch.first; i < patch.first + patch.count; ++i) {
        const PatchPixel& p = patchPixels_[i];
        setPixelColour(image, area.left() + int(p.at % std::uint32_t(area.width())),
                       area.top() + int(p.at / std::uint32_t(area.width())),
                       after ? p.after : p.before);
    }
    return area;
}

QRect PixelJournal::takeOff(QImage& image) const {
    QRect written;
    // Backwards, because where a later mark crosses an earlier one its old colour is the earlier
    // mark's; only the earlier entry holds the picture's own.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        const Entry& e = *it;
        if (e.patch) {
            written |= writePatch(image, e, false);
            continue;
        }
        // The pixels of one line are all different: their order does not matter.
        std::size_t i = e.first;
        // traceLine() visits the pixels in the order keepLine() stored them, so counting i up
        // pairs each with its colour.
        written |= traceLine(image.size(), e.from, e.to,
                             [&](int x, int y) { setPixelColour(image, x, y, oldColours_[i++]); });
    }
    return written;
}

QRect PixelJournal::putBack(QImage& image) const {
    QRect written;
    for (const Entry& e : entries_) {
        if (e.patch) {
            written |= writePatch(image, e, true);
            continue;
        }
        written |= rasterLine(image, e.from, e.to, e.colour);
    }
    return written;
}

std::size_t PixelJournal::bytes() const {
    return sizeof(PixelJournal) + entries_.capacity() * sizeof(Entry) +
           oldColours_.capacity() * sizeof(QRgb) + patchPixels_.capacity() * sizeof(PatchPixel);
}

void PixelJournal::shrinkToFit() {
    entries_.shrink_to_fit();
    oldColours_.shrink_to_fit();
    patchPixels_.shrink_to_fit();
}
