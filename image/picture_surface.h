#pragma once
// The drawing surface of the displayed picture: a one-pixel solid pen that colours a line's first
// point and not its last, and 8-point text on an opaque white box. It draws on the pixels it is
// given and reports every rectangle it changed to whoever shows them.

#include <QColor>
#include <QPoint>
#include <QRect>
#include <functional>

#include "bitmap/lazy_picture_copy.h"
#include "bitmap/pixel_journal.h"
#include "measurement/drawing_surface.h"

class PictureSurface : public DrawingSurface {
public:
    // Draws on `pixels`; `changed` is called with each rectangle drawn on.
    PictureSurface(LazyPictureCopy& pixels, std::function<void(const QRect&)> changed)
        : pixels_(pixels), changed_(std::move(changed)) {}

    // A new surface, for a new picture: black pen at (0, 0), nothing kept.
    void reset();

    QColor penColor() const { return penColor_; }
    void setPenColor(const QColor& color) { penColor_ = color; }

    void moveTo(int x, int y) override;
    void lineTo(int x, int y) override;
    void textOut(int x, int y, const QString& text) override;

    // Keeps the pixels that lines and text change, until takeKept().
    void startKeeping() override;
    std::unique_ptr<DrawingChange> takeKept() override;

private:
    LazyPictureCopy& pixels_;
    std::function<void(const QRect&)> changed_;
    QColor penColor_ = Qt::black;
    QPoint pen_;
    std::unique_ptr<PixelJournal> kept_;  // while keeping
};
