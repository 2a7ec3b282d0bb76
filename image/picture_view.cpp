/*
 * Scrolls, zooms and pans the control that shows the picture. The zoom commands and the Ctrl wheel
 * meet in zoomTo, which holds one point still on screen: the one under the mouse if that is on the
 * picture, else the middle of the view. Fitting picks its own step and goes to the top-left corner
 * instead. Panning works through an event filter that sees the control's mouse events first and
 * keeps those of a pan from it. Space arms a left-button pan, so the key, focus and mouse handlers
 * share spaceHeld_ and pan_.
 */
#include "image/picture_view.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include "image/image_control.h"
#include "image/tiled_style.h"
#include "platform/locale_facts.h"

namespace {

// Eighths of a degree in one notch of a mouse wheel.
constexpr int kNotch = 120;

}  // namespace

PictureView::PictureView(ImageControl* control, QWidget* parent)
    : QScrollArea(parent), control_(control) {
    setWidget(control_);
    control_->installEventFilter(this);
    for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()})
        bar->setStyle(new TiledStyle(bar));
}

void PictureView::zoomIn() {
    zoomTo(control_->zoom().in(), zoomAnchor());
}

void PictureView::zoomOut() {
    zoomTo(control_->zoom().out(), zoomAnchor());
}

void PictureView::zoomActualSize() {
    zoomTo(Zoom(), zoomAnchor());
}

void PictureView::zoomFit() {
    control_->setZoom(fitZoom());
    // The picture lies at the area's top-left corner.
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
}

// Tries the steps from the largest down and returns the first at which the whole picture shows
// beside whatever scroll bars the area needs. The smallest step is returned untested, so a huge
// picture may still not fit.
Zoom PictureView::fitZoom() const {
    // The viewport's size as if no scroll bar showed, so the answer does not depend on the bars
    // showing now.
    const QSize available = maximumViewportSize();
    const int barWidth = verticalScrollBar()->sizeHint().width();
    const int barHeight = horizontalScrollBar()->sizeHint().height();
    const QSize area = control_->areaSize();
    const QSize picture = control_->pictureSize();
    for (int step = Zoom::kMaxStep; step > Zoom::kMinStep; --step) {
        const Zoom zoom = Zoom::fromStep(step);
        // The scroll bars the area needs at this zoom take their room from the window.
        const int areaWidth = zoom.screenLength(area.width());
        const int areaHeight = zoom.screenLength(area.height());
        bool horizontal = areaWidth > available.width();
        bool vertical = areaHeight > available.height();
        // One bar can force the other. With 800 x 600 available, bars 16 wide and an area of 790 x
        // 610, the height needs the vertical bar, and 790 > 784 then needs the horizontal one,
        // leaving 784 x 584 for the picture.
        vertical = vertical || (horizontal && areaHeight > available.height() - barHeight);
        horizontal = horizontal || (vertical && areaWidth > available.width() - barWidth);
        const int width = available.width() - (vertical ? barWidth : 0);
        const int height = available.height() - (horizontal ? barHeight : 0);
        if (zoom.screenLength(picture.width()) <= width &&
            zoom.screenLength(picture.height()) <= height) {
            return zoom;
        }
    }
    return Zoom::fromStep(Zoom::kMinStep);
}

void PictureView::zoomTo(Zoom to, QPoint anchor) {
    const Zoom from = control_->zoom();
    if (to == from)
        return;
    // Taken before setZoom, while the control still has the old zoom's size and position.
    const QPoint at = control_->mapFrom(viewport(), anchor);
    const QPoint target(from.keepPoint(at.x(), to), from.keepPoint(at.y(), to));
    control_->setZoom(to);
    // The bars' ranges follow the control's size, so they are set after the zoom. A target at 600
    // with the anchor at 100 scrolls to 500; near an edge the bar stops at its limit and the point
    // shifts.
    horizontalScrollBar()->setValue(target.x() - anchor.x());
    verticalScrollBar()->setValue(target.y() - anchor.y());
}

void PictureView::menuClosing() {
    // A menu closes before it carries out the command chosen in it, in the same turn of the
    // event loop.
    fromMenu_ = true;
    QTimer::singleShot(0, this, [this] { fromMenu_ = false; });
}

// The picture's pixel under the mouse, with the mouse's place in the viewport, or nothing. After a
// menu command the mouse lies where the menu item was, which says nothing about the picture, so
// fromMenu_ rules it out.
std::optional<PictureView::Pointed> PictureView::pointed() const {
    if (fromMenu_ || !control_->isVisible() || QApplication::activePopupWidget())
        return std::nullopt;
    const QPoint global = QCursor::pos();
    // Not when another window, or the scroll bars, are in front of the picture there.
    if (QApplication::widgetAt(global) != control_)
        return std::nullopt;
    const QPoint local = control_->mapFromGlobal(global);
    if (!control_->screenPictureRect().contains(local))
        return std::nullopt;
    return Pointed{control_->pictureAt(local), viewport()->mapFromGlobal(global)};
}

void PictureView::scrollPixelTo(QPoint pixel, QPoint at) {
    const Zoom zoom = control_->zoom();
    // The middle of the pixel's screen pixels, where it has several.
    const int within = zoom.screenLength(1) / 2;
    const QPoint target = control_->screenAt(pixel) + QPoint(within, within);
    horizontalScrollBar()->setValue(target.x() - at.x());
    verticalScrollBar()->setValue(target.y() - at.y());
}

QPoint PictureView::middle() const {
    return viewport()->rect().center();
}

QPoint PictureView::zoomAnchor() const {
    const std::optional<Pointed> mouse = pointed();
    return mouse ? mouse->at : middle();
}

void PictureView::wheelEvent(QWheelEvent* event) {
    const QPoint angle = event->angleDelta();
    if (event->modifiers() & Qt::ControlModifier) {
        // Fine wheels send parts of a notch, which add up here: three turns of 40 make one step.
        // The division rounds towards zero, so -150 gives one step back and leaves -30 for the
        // next turn.
        wheelAngle_ += angle.y() != 0 ? angle.y() : angle.x();
        const int steps = wheelAngle_ / kNotch;
        wheelAngle_ -= steps * kNotch;
        if (steps != 0) {
            const QPoint at = event->position().toPoint();
            const bool overPicture =
                control_->screenPictureRect().contains(control_->mapFrom(viewport(), at));
            zoomTo(Zoom::fromStep(control_->zoom().step() + steps), overPicture ? at : middle());
        }
        event->accept();
        return;
    }
    // A turn that already has a sideways part goes to the base class as it is. Shift is taken off
    // the event passed on because a scroll bar scrolls by whole pages while it is held.
    if ((event->modifiers() & Qt::ShiftModifier) && angle.x() == 0) {
        // The turn of the wheel, given to the horizontal scroll bar as a sideways one.
        QWheelEvent sideways(event->position(), event->globalPosition(),
                             QPoint(event->pixelDelta().y(), 0), QPoint(angle.y(), 0),
                             event->buttons(), event->modifiers() & ~Qt::ShiftModifier,
                             event->phase(), event->inverted(), event->source());
        QCoreApplication::sendEvent(horizontalScrollBar(), &sideways);
        event->accept();
        return;
    }
    QScrollArea::wheelEvent(event);
}

void PictureView::keyPressEvent(QKeyEvent* event) {
    // The handler goes first: a key it takes, even Space, neither arms a pan nor scrolls.
    if (keys_ && keys_(event->key(), event->modifiers())) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Space) {
        // A held key repeats as presses and releases; only the real ones change the state, but the
        // repeats are accepted too, so that they do not scroll the view.
        if (!event->isAutoRepeat())
            setSpaceHeld(true);
        event->accept();
        return;
    }
    QScrollArea::keyPressEvent(event);
}

void PictureView::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space) {
        if (!event->isAutoRepeat())
            setSpaceHeld(false);
        event->accept();
        return;
    }
    QScrollArea::keyReleaseEvent(event);
}

void PictureView::focusOutEvent(QFocusEvent* event) {
    // Its release would go elsewhere.
    setSpaceHeld(false);
    QScrollArea::focusOutEvent(event);
}

void PictureView::setSpaceHeld(bool held) {
    spaceHeld_ = held;
    // The closed hand stays until the pan ends; the button's release then calls this again to set
    // the cursor.
    if (pan_ != Pan::None)
        return;
    if (held)
        control_->setCursor(Qt::OpenHandCursor);
    else
        control_->unsetCursor();
}

bool PictureView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == control_ && panEvent(event))
        return true;
    // The base class watches the control as well, to fit the scroll bars to its size.
    return QScrollArea::eventFilter(watched, event);
}

// Returns true for an event the control must not see. A middle press waits as Pending until it
// moves far enough to be a drag; a left press with Space held drags at once and so never becomes a
// click.
bool PictureView::panEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            const auto* e = static_cast<QMouseEvent*>(event);
            // No clicks while the picture is being moved.
            if (pan_ != Pan::None)
                return true;
            if (e->button() == Qt::MiddleButton) {
                pan_ = Pan::Pending;
            } else if (e->button() == Qt::LeftButton && spaceHeld_) {
                pan_ = Pan::Dragging;
                control_->setCursor(Qt::ClosedHandCursor);
            } else {
                return false;
            }
            panButton_ = e->button();
            panModifiers_ = e->modifiers();
            panPressed_ = e->position().toPoint();
            // In global coordinates, since the control itself moves under the mouse as the view
            // scrolls.
            panLast_ = e->globalPosition().toPoint();
            return true;
        }
        case QEvent::MouseMove: {
            if (pan_ == Pan::None)
                return false;
            const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            if (pan_ == Pan::Pending) {
                // panLast_ stays at the press meanwhile, so the first scroll makes up the whole
                // distance.
                if ((global - panLast_).manhattanLength() < QApplication::startDragDistance())
                    return true;
                pan_ = Pan::Dragging;
                control_->setCursor(Qt::ClosedHandCursor);
            }
            const QPoint moved = global - panLast_;
            panLast_ = global;
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() - moved.x());
            verticalScrollBar()->setValue(verticalScrollBar()->value() - moved.y());
            return true;
        }
        case QEvent::MouseButtonRelease: {
            if (pan_ == Pan::None)
                return false;
            if (static_cast<QMouseEvent*>(event)->button() != panButton_)
                return true;
            const bool click = pan_ == Pan::Pending;
            // Cleared before setSpaceHeld, which would otherwise leave the closed hand showing.
            pan_ = Pan::None;
            panButton_ = Qt::NoButton;
            setSpaceHeld(spaceHeld_);
            // A middle press that was not dragged is the click it always was.
            if (click)
                control_->press(panPressed_, Qt::MiddleButton, panModifiers_);
            return true;
        }
        default:
            return false;
    }
}

// The percentage comes with a point and is shown with the locale's separator: 12.5 reads "Zoom
// 12,5 %" where that is a comma.
QString zoomCaption(Zoom zoom) {
    QString percent = QString::fromLatin1(zoom.percent());
    percent.replace(QLatin1Char('.'), currentLocaleFacts().decimalSeparator);
    return QStringLiteral("Zoom %1 %").arg(percent);
}
