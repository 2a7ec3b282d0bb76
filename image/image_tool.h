#pragma once
// What presses on the picture do while a mode is in force. The image window hands every press on
// the picture, the drags and releases that follow it, and the keys typed in the window to its one
// current tool, at the pixel of the displayed picture drawn under the mouse (beyond the picture:
// the pixel of the image area there). Moving about the picture (the wheel, middle and Space
// drags) is the view's own and never reaches a tool.

#include <QPoint>
#include <Qt>

class ImageControl;
class QPainter;
class QRect;

struct ToolPress {
    QPoint pixel;
    Qt::MouseButton button = Qt::LeftButton;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    bool doubleClick = false;  // the second press of a double click (a press like any other too)
};

class ImageTool {
public:
    virtual ~ImageTool() = default;

    // A press of a mouse button on the picture.
    virtual void press(const ToolPress& press) = 0;
    // The mouse moved to `pixel`, with `buttons` held (none: it moves over the picture, reported
    // only while tracksMouse()).
    virtual void move(QPoint pixel, Qt::MouseButtons buttons) {
        (void)pixel;
        (void)buttons;
    }
    // The button of an earlier press let go at `pixel`.
    virtual void release(QPoint pixel, Qt::MouseButton button) {
        (void)pixel;
        (void)button;
    }
    // A key pressed in the image window (Qt::Key); true when the tool took it.
    virtual bool key(int key, Qt::KeyboardModifiers modifiers) {
        (void)key;
        (void)modifiers;
        return false;
    }
    // Whether moves without a button held are reported.
    virtual bool tracksMouse() const { return false; }
    // Draws what the tool shows over the picture, not into it (nothing is saved with the
    // picture): `exposed` in the control's screen pixels, mapped to picture pixels by `control`.
    virtual void paintOverlay(QPainter& painter, const QRect& exposed,
                              const ImageControl& control) const {
        (void)painter;
        (void)exposed;
        (void)control;
    }
    // The picture is about to be replaced or written to (a load, Full Size): whatever the tool
    // still reads of it or shows over it ends.
    virtual void pictureWillChange() {}
    // The tool stops being the current one (another mode, a picture shown): it lets go of what
    // it holds and shows nothing any more.
    virtual void leave() {}
};
