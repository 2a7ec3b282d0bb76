#pragma once
// The scrollable view of the image control in the image window, and how the user moves about in
// it: Ctrl+wheel zooms (the point under the mouse stays under it), the wheel scrolls vertically,
// Shift+wheel horizontally, and dragging with the middle button, or with the left one while Space
// is held, moves the picture without clicking on it. A middle press that is not dragged is a click
// like any other, processed when the button is let go.

#include <QPoint>
#include <QScrollArea>
#include <QString>
#include <functional>
#include <optional>

#include "image/zoom.h"

class ImageControl;

class PictureView : public QScrollArea {
    Q_OBJECT

public:
    PictureView(ImageControl* control, QWidget* parent);

    // The zoom commands. In, out and 100 % keep the point under the mouse where it is when the
    // mouse is over the picture, and the middle of the window otherwise; Fit shows the whole
    // picture at the largest zoom at which it fits the window.
    void zoomIn();
    void zoomOut();
    void zoomActualSize();
    void zoomFit();
    // The largest zoom at which the whole picture fits the window, scroll bars counted.
    Zoom fitZoom() const;
    // Zooms to `to` so that the point of the picture at `anchor` (a point of the viewport) stays
    // there, as far as the scroll range allows.
    void zoomTo(Zoom to, QPoint anchor);

    // Where the mouse is, while it is over the picture itself (not the background beyond it, nor
    // a window or menu in front of it): the pixel of the picture under it and its point in the
    // viewport.
    struct Pointed {
        QPoint pixel;
        QPoint at;
    };
    std::optional<Pointed> pointed() const;
    // Scrolls so that picture pixel `pixel` lies under the viewport point `at`, as far as the
    // scroll range allows.
    void scrollPixelTo(QPoint pixel, QPoint at);
    // A menu is closing to carry out a command: for that command the mouse is over the menu,
    // wherever it is now, and not over the picture.
    void menuClosing();

    bool isPanning() const { return pan_ != Pan::None; }

    // Offered every key pressed in the view before the view's own keys (Space, the scroll keys);
    // returns whether it took the key.
    using Keys = std::function<bool(int key, Qt::KeyboardModifiers modifiers)>;
    void setKeys(Keys keys) { keys_ = std::move(keys); }

protected:
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The point a zoom command keeps in place: the mouse's over the picture, else the middle.
    QPoint zoomAnchor() const;
    QPoint middle() const;
    // A press, move or release on the control; true when it belongs to a pan.
    bool panEvent(QEvent* event);
    void setSpaceHeld(bool held);

    ImageControl* control_;
    int wheelAngle_ = 0;     // Ctrl+wheel turned since the last step, in eighths of a degree
    bool fromMenu_ = false;  // until the event loop goes on after a menu closed
    bool spaceHeld_ = false;
    enum class Pan { None, Pending, Dragging };
    Pan pan_ = Pan::None;
    Qt::MouseButton panButton_ = Qt::NoButton;
    Qt::KeyboardModifiers panModifiers_;
    QPoint panPressed_;  // where the middle button went down, in the control
    QPoint panLast_;     // the mouse's last global position while panning
    Keys keys_;
};

// How the zoom is shown in the menu: "Zoom 400 %", "Zoom 12.5 %" with the user's decimal
// separator.
QString zoomCaption(Zoom zoom);
