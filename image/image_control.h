#pragma once
// The image control of the image window: shows the displayed picture at its top-left corner,
// unscaled at 100 % and zoomed by powers of two otherwise, keeps the picture's size while
// auto-size is on and the size last set otherwise (the image area, in pixels of the picture), and
// reports every mouse press with the pixel of the picture it hit. Repaints only what changed.
//
// Zoomed, the whole image area is zoomed alike: the control is the area's size times the zoom,
// the window background shows beyond the picture, and a press there hits the pixel of the area
// under it, as it does at 100 %. The pixels drawn are those a press would hit (nearest
// neighbour, see Zoom); zoomed out, a screen pixel whose block holds pixels drawn on since the
// picture was shown shows the first of them, so that marks never vanish.

#include <QImage>
#include <QWidget>
#include <functional>
#include <vector>

#include "bitmap/lazy_picture_copy.h"
#include "bitmap/loaded_pixels.h"
#include "image/picture_surface.h"
#include "image/zoom.h"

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

    // Shows a copy of `image` with a new drawing surface, at 100 %. The copy takes image's pixels
    // only where it is drawn on (and painted next to that), so that marking a huge picture stays
    // cheap.
    void setPicture(const QImage& image);

    // Draws the displayed picture onto `target` at (0, 0), unscaled. When the displayed picture is
    // a copy of `target` itself, only what was drawn on it needs writing. With `loaded`, the
    // colours of target's pixels that change are kept there first.
    void drawPictureOnto(QImage& target, LoadedPixels* loaded = nullptr);

    // The drawing surface of the displayed picture. With no picture yet, a white one of the image
    // area's current size is made first.
    PictureSurface& Canvas();

    bool autoSize() const { return autoSize_; }
    void setAutoSize(bool on);
    // The size of the image area, in pixels of the picture; kept while auto-size is off.
    void setAreaSize(const QSize& size);
    QSize areaSize() const { return area_; }

    // How the picture is drawn: 100 % at the start and whenever a picture is shown. Changing it
    // changes the control's size (the area's times the zoom) and no pixel of any picture.
    Zoom zoom() const { return zoom_; }
    void setZoom(Zoom zoom);

    // Between the control's own coordinates (screen pixels) and pixels of the picture, at the
    // current zoom. pictureAt is the pixel a press at `screen` hits; screenAt the first screen
    // pixel showing `picture` (zoomed out: showing its block); screenRect the screen pixels that
    // show the pixels of `picture`. Beyond the picture they map the image area alike.
    QPoint pictureAt(QPoint screen) const;
    QPoint screenAt(QPoint picture) const;
    QRect screenRect(const QRect& picture) const;
    // Where the picture itself is drawn, in the control's coordinates.
    QRect screenPictureRect() const;

    // A press of `button` at `screen`: reported at the pixel it hits (mousePressed).
    void press(QPoint screen, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool doubleClick = false);

    // Drawn after the picture on every repaint, over it and not into it: `exposed` in the
    // control's own coordinates.
    using Overlay = std::function<void(QPainter& painter, const QRect& exposed)>;
    void setOverlay(Overlay overlay) { overlay_ = std::move(overlay); }

Q_SIGNALS:
    // A press, at the pixel of the picture it hit; the second press of a double click is one too.
    void mousePressed(QPoint pixel, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                      bool doubleClick);
    // The mouse moved, with `buttons` held (without any only while mouse tracking is on).
    void mouseMoved(QPoint pixel, Qt::MouseButtons buttons);
    // A button let go.
    void mouseReleased(QPoint pixel, Qt::MouseButton button);
    void zoomChanged();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void resizeToArea();
    // While zoomed out, makes the samples far zoomed-out views read and finds the marks they
    // show, a slice at a time whenever the event loop is idle, so that the next steps out find
    // them made.
    void prepareWhileIdle();
    void startPreparing();
    bool preparing_ = false;
    // Paints `exposed` (within the picture) at a zoom other than 100 %.
    void paintZoomed(QPainter& painter, const QRect& exposed);
    // Painting goes a band of rows at a time: Qt's raster engine splits a drawing of 96 rows or
    // more into pieces for its thread pool and waits for them, and waking its threads costs more
    // than the drawing.
    static constexpr int kBandRows = 64;

    // Completing the copy changes no pixel the control shows, so const accessors may do it.
    mutable LazyPictureCopy picture_;
    bool hasPicture_ = false;
    bool autoSize_ = true;
    QSize area_{129, 129};
    Zoom zoom_;
    // Reused by every zoomed repaint: what it shows of a band of rows, and zoomed in the
    // picture's pixels of one row in sight.
    QImage screen_;
    std::vector<QRgb> row_;
    Overlay overlay_;
    // Repaints only what it drew on.
    PictureSurface surface_{picture_, [this](const QRect& rect) { drawnOn(rect); }};
    // Repaints what the surface drew on. The widget's dirty region costs more with every piece it
    // holds: past kSeparateRepaints pieces before the next paint, the rest are repainted as one
    // box (a midline of thousands of segments would otherwise take half a second to draw).
    void drawnOn(const QRect& rect);
    static constexpr int kSeparateRepaints = 256;
    int repaintsPending_ = 0;
    QRect repaintBox_;
};
