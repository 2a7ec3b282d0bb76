#pragma once
// The drawing surface of the displayed picture: a one-pixel solid pen that colours a line's first
// point and not its last, and 8-point text on an opaque white box. Every change tells the image
// control which rectangle to repaint.

#include <QColor>
#include <QPoint>

#include "drawing_surface.h"

class ImageControl;

class PictureSurface : public DrawingSurface {
public:
    explicit PictureSurface(ImageControl& control) : control_(control) {}

    // A new surface: black pen at (0, 0).
    void reset();

    QColor penColor() const { return penColor_; }
    void setPenColor(const QColor& color) { penColor_ = color; }

    void moveTo(int x, int y) override;
    void lineTo(int x, int y) override;
    void textOut(int x, int y, const QString& text) override;

private:
    ImageControl& control_;
    QColor penColor_ = Qt::black;
    QPoint pen_;
};
