#pragma once
// The image control of the image window: shows the displayed picture unscaled at its top-left
// corner, keeps the picture's size while auto-size is on and the size last set otherwise, and
// reports every mouse press with the pixel it hit. Repaints only what changed.

#include <QImage>
#include <QWidget>

#include "picture_surface.h"

class ImageControl : public QWidget {
    Q_OBJECT

public:
    explicit ImageControl(QWidget* parent = nullptr);

    // The displayed picture; empty until the first picture is shown or Canvas() makes one.
    QImage& picture() { return picture_; }
    const QImage& picture() const { return picture_; }

    // Shows a copy of `image` (shared until drawn on) with a new drawing surface.
    void setPicture(const QImage& image);

    // The drawing surface of the displayed picture. With no picture yet, a white one of the
    // control's current size is made first.
    PictureSurface& Canvas();

    bool autoSize() const { return autoSize_; }
    void setAutoSize(bool on);
    // The size of the image area; kept while auto-size is off.
    void setAreaSize(const QSize& size);

    // Called by the surface after drawing: repaints `rect` only.
    void pictureChanged(const QRect& rect);

Q_SIGNALS:
    void mousePressed(int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QImage picture_;
    bool hasPicture_ = false;
    bool autoSize_ = true;
    PictureSurface surface_{*this};
};
