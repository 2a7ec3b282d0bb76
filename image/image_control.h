#pragma once
// The image control of the image window: shows the displayed picture unscaled at its top-left
// corner, keeps the picture's size while auto-size is on and the size last set otherwise, and
// reports every mouse press with the pixel it hit. Repaints only what changed.

#include <QImage>
#include <QWidget>

#include "bitmap/lazy_picture_copy.h"
#include "image/picture_surface.h"

class ImageControl : public QWidget {
    Q_OBJECT

public:
    explicit ImageControl(QWidget* parent = nullptr);

    // The displayed picture, whole; empty until the first picture is shown or Canvas() makes one.
    // Asking for it completes the copy of a shown picture that has been drawn on, so the program
    // asks only where it needs every pixel (saving); drawing goes through Canvas().
    QImage& picture() { return picture_.complete(); }
    const QImage& picture() const { return picture_.complete(); }
    QSize pictureSize() const { return picture_.size(); }

    // Shows a copy of `image` with a new drawing surface. The copy takes image's pixels only where
    // it is drawn on (and painted next to that), so that marking a huge picture stays cheap.
    void setPicture(const QImage& image);

    // Draws the displayed picture onto `target` at (0, 0), unscaled. When the displayed picture is
    // a copy of `target` itself, only what was drawn on it needs writing.
    void drawPictureOnto(QImage& target);

    // The drawing surface of the displayed picture. With no picture yet, a white one of the
    // control's current size is made first.
    PictureSurface& Canvas();

    bool autoSize() const { return autoSize_; }
    void setAutoSize(bool on);
    // The size of the image area; kept while auto-size is off.
    void setAreaSize(const QSize& size);

Q_SIGNALS:
    void mousePressed(int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // Completing the copy changes no pixel the control shows, so const accessors may do it.
    mutable LazyPictureCopy picture_;
    bool hasPicture_ = false;
    bool autoSize_ = true;
    // Repaints only what it drew on.
    PictureSurface surface_{picture_, [this](const QRect& rect) { update(rect); }};
};
