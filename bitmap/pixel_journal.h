#pragma once
// What marks changed on a picture, kept so that they can be taken off again and put back exactly:
// for a line, the old colour of each pixel it coloured (the pixels themselves follow from its ends
// again); for text, each pixel it changed with its old and new colour. Never a copy of the picture
// or of a rectangle around the marks: a line across a 139 Mpx picture costs 4 bytes a pixel.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <cstddef>
#include <cstdint>
#include <vector>

class PixelJournal {
public:
    // Before a line from `from` to `to` in `colour` is drawn on `image`: keeps the colours of the
    // pixels it will colour (those on the picture).
    void keepLine(const QImage& image, QPoint from, QPoint to, QRgb colour);
    // After drawing within `area` of `image`, with `before` a copy of that area as it was: keeps
    // the pixels that changed.
    void keepPatch(const QImage& image, const QRect& area, const QImage& before);

    // Gives every pixel kept its old colour back, the last change first; returns the rectangle
    // written (empty if none).
    QRect takeOff(QImage& image) const;
    // Draws every change again, the first first; returns the rectangle written.
    QRect putBack(QImage& image) const;

    bool empty() const { return entries_.empty(); }
    // Memory held for it.
    std::size_t bytes() const;
    // Lets go of the room kept for more: once a step is done, its journal only shrinks.
    void shrinkToFit();

private:
    struct PatchPixel {
        std::uint32_t at;  // offset in the area, row by row
        QRgb before;
        QRgb after;
    };
    struct Entry {
        QPoint from, to;  // a line; for a patch, the area's corners
        QRgb colour = 0;
        bool patch = false;
        std::size_t first = 0;  // in oldColours_ or patchPixels_
        std::size_t count = 0;
    };
    // Gives the pixels of `patch` their colours before or after; returns its area.
    QRect writePatch(QImage& image, const Entry& patch, bool after) const;

    std::vector<Entry> entries_;
    std::vector<QRgb> oldColours_;
    std::vector<PatchPixel> patchPixels_;
};
