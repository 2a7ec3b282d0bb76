#include "image/image_control.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cstring>

ImageControl::ImageControl(QWidget* parent) : QWidget(parent) {
    resizeToArea();
}

bool ImageControl::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange) {
        // In a parent that fills its background, the control paints that background beyond the
        // picture itself and the parent need paint nothing under it: a window's worth of pixels
        // written once instead of twice.
        const QWidget* behind = parentWidget();
        setAttribute(Qt::WA_OpaquePaintEvent, behind && behind->autoFillBackground());
    }
    return QWidget::event(event);
}

void ImageControl::resizeToArea() {
    resize(zoom_.screenLength(area_.width()), zoom_.screenLength(area_.height()));
}

void ImageControl::setPicture(const QImage& image) {
    picture_ = LazyPictureCopy(image);
    hasPicture_ = true;
    surface_.reset();
    const bool zoomed = !zoom_.isActualSize();
    zoom_ = Zoom();
    if (autoSize_)
        area_ = picture_.size();
    resizeToArea();
    update();
    if (zoomed)
        Q_EMIT zoomChanged();
}

PictureSurface& ImageControl::Canvas() {
    if (!hasPicture_) {
        QImage white(area_, QImage::Format_RGB32);
        white.fill(Qt::white);
        picture_ = LazyPictureCopy(white);
        hasPicture_ = true;
        update();
    }
    return surface_;
}

void ImageControl::setAutoSize(bool on) {
    autoSize_ = on;
    if (autoSize_ && hasPicture_) {
        area_ = picture_.size();
        resizeToArea();
    }
}

void ImageControl::drawPictureOnto(QImage& target, LoadedPixels* loaded) {
    if (picture_.writeTakenInto(target, loaded))
        return;
    const QImage& shown = picture_.complete();
    if (shown.size() == target.size() && shown.format() == target.format()) {
        if (loaded)
            loaded->keepBeforeReplacing(target, shown);
        target = shown;
    } else if (!target.isNull() && !shown.isNull()) {
        if (loaded && shown.size() == target.size())
            loaded->keepBeforeReplacing(target, shown.convertToFormat(target.format()));
        QPainter painter(&target);
        painter.drawImage(0, 0, shown);
    }
}

void ImageControl::setAreaSize(const QSize& size) {
    area_ = size;
    resizeToArea();
}

void ImageControl::setZoom(Zoom zoom) {
    if (zoom == zoom_)
        return;
    zoom_ = zoom;
    resizeToArea();
    update();
    startPreparing();
    Q_EMIT zoomChanged();
}

void ImageControl::startPreparing() {
    if (zoom_.step() < 0 && !preparing_) {
        preparing_ = true;
        QTimer::singleShot(0, this, &ImageControl::prepareWhileIdle);
    }
}

void ImageControl::prepareWhileIdle() {
    // About a millisecond of work at a time, then the event loop again.
    constexpr int kTilesAtATime = 64;
    constexpr int kRowsAtATime = 2000;
    preparing_ = zoom_.step() < 0 &&
                 (picture_.makeSamples(kTilesAtATime) || picture_.findChangesAhead(kRowsAtATime));
    if (preparing_)
        QTimer::singleShot(0, this, &ImageControl::prepareWhileIdle);
}

QPoint ImageControl::pictureAt(QPoint screen) const {
    return {zoom_.pictureAt(screen.x()), zoom_.pictureAt(screen.y())};
}

QPoint ImageControl::screenAt(QPoint picture) const {
    return {zoom_.screenAt(picture.x()), zoom_.screenAt(picture.y())};
}

QRect ImageControl::screenRect(const QRect& picture) const {
    if (picture.isEmpty())
        return {};
    // Zoomed in, a pixel's last screen pixel is the one before the next pixel's first; zoomed
    // out, it is the one showing its block.
    const auto last = [&](int p) { return std::max(zoom_.screenAt(p), zoom_.screenAt(p + 1) - 1); };
    return QRect(screenAt(picture.topLeft()),
                 QPoint(last(picture.right()), last(picture.bottom())));
}

QRect ImageControl::screenPictureRect() const {
    const QSize size = picture_.size();
    return QRect(0, 0, zoom_.screenLength(size.width()), zoom_.screenLength(size.height()));
}

void ImageControl::press(QPoint screen, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                         bool doubleClick) {
    Q_EMIT mousePressed(pictureAt(screen), button, modifiers, doubleClick);
}

void ImageControl::drawnOn(const QRect& rect) {
    picture_.changed(rect);
    const QRect screen = screenRect(rect);
    if (++repaintsPending_ <= kSeparateRepaints) {
        update(screen);
    } else {
        repaintBox_ |= screen;
        update(repaintBox_);
    }
    startPreparing();
}

void ImageControl::paintEvent(QPaintEvent* event) {
    repaintsPending_ = 0;
    repaintBox_ = QRect();
    QPainter painter(this);
    const QRect shown = screenPictureRect();
    if (testAttribute(Qt::WA_OpaquePaintEvent)) {
        // Beyond the picture, the parent's background, as the parent would have painted it.
        const QWidget* behind = parentWidget();
        const QBrush brush = behind->palette().brush(behind->backgroundRole());
        painter.setBrushOrigin(mapFrom(behind, QPoint(0, 0)));
        for (const QRect& rect : event->region() - shown) {
            for (int top = rect.top(); top <= rect.bottom(); top += kBandRows) {
                painter.fillRect(QRect(rect.left(), top, rect.width(),
                                       std::min(kBandRows, rect.bottom() + 1 - top)),
                                 brush);
            }
        }
    }
    const QRect exposed = event->rect() & shown;
    if (!exposed.isEmpty()) {
        if (!zoom_.isActualSize()) {
            paintZoomed(painter, exposed);
        } else {
            picture_.paint(exposed, [&](const QImage& source, const QRect& rows) {
                for (int top = rows.top(); top <= rows.bottom(); top += kBandRows) {
                    const QRect band(rows.left(), top, rows.width(),
                                     std::min(kBandRows, rows.bottom() + 1 - top));
                    painter.drawImage(band.topLeft(), source, band);
                }
            });
        }
    }
    // What the current tool shows, over the picture and the area beyond it alike.
    if (overlay_) {
        painter.setClipRect(event->rect());
        overlay_(painter, event->rect());
    }
}

void ImageControl::paintZoomed(QPainter& painter, const QRect& exposed) {
    const int width = exposed.width();
    if (screen_.width() < width) {
        screen_ = QImage(width, kBandRows, QImage::Format_RGB32);
        if (screen_.isNull())
            return;
    }
    // Zoomed in, the picture's pixels in sight, each read once and then drawn as wide as the
    // zoom makes it: `pixels` of them from picture column `firstColumn`, the first of them
    // `firstWidth` screen pixels wide (the exposed area may begin inside it).
    const int z = zoom_.screenLength(1);
    const int firstColumn = zoom_.pictureAt(exposed.left());
    const int firstWidth = zoom_.screenAt(firstColumn + 1) - exposed.left();
    const int pixels = zoom_.step() > 0 ? 1 + (width - firstWidth + z - 1) / z : 0;
    if (static_cast<int>(row_.size()) < pixels)
        row_.resize(static_cast<std::size_t>(pixels));
    const int step = zoom_.pictureLength(1);  // zoomed out: picture pixels per screen pixel
    for (int top = exposed.top(); top <= exposed.bottom(); top += kBandRows) {
        const int height = std::min(kBandRows, exposed.bottom() + 1 - top);
        // Each screen pixel from the one picture pixel it shows; zoomed in, rows of the same
        // picture row are copies of the first. Zoomed out, the pixels come from the picture as it
        // was shown and the marks are put on them after: a block whose first pixel was drawn on
        // shows that pixel.
        int previous = -1;
        for (int j = 0; j < height; ++j) {
            const int y = zoom_.pictureAt(top + j);
            auto* out = reinterpret_cast<QRgb*>(screen_.scanLine(j));
            if (y == previous) {
                std::memcpy(out, screen_.constScanLine(j - 1), static_cast<std::size_t>(width) * 4);
            } else if (zoom_.step() > 0) {
                picture_.sampleRow(y, firstColumn, 1, pixels, row_.data());
                // Screen pixel i shows the picture's pixel (i + phase) / z of those read.
                const int phase = z - firstWidth;
                const int shift = zoom_.step();
                const QRgb* in = row_.data();
                for (int i = 0; i < width; ++i)
                    out[i] = in[(i + phase) >> shift];
            } else {
                picture_.sampleCopiedRow(y, firstColumn, step, width, out);
            }
            previous = y;
        }
        if (zoom_.step() < 0) {
            // A mark is seen wherever it lies within a screen pixel's block.
            const QRect blocks(pictureAt(QPoint(exposed.left(), top)),
                               QSize(zoom_.pictureLength(width), zoom_.pictureLength(height)));
            picture_.firstChangedInBlocks(blocks, step, [&](int i, int j, QRgb c) {
                reinterpret_cast<QRgb*>(screen_.scanLine(j))[i] = c;
            });
        }
        painter.drawImage(QPoint(exposed.left(), top), screen_, QRect(0, 0, width, height));
    }
}

void ImageControl::mousePressEvent(QMouseEvent* event) {
    press(event->position().toPoint(), event->button(), event->modifiers());
}

void ImageControl::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click is a press like any other.
    press(event->position().toPoint(), event->button(), event->modifiers(), true);
}

void ImageControl::mouseMoveEvent(QMouseEvent* event) {
    Q_EMIT mouseMoved(pictureAt(event->position().toPoint()), event->buttons());
}

void ImageControl::mouseReleaseEvent(QMouseEvent* event) {
    Q_EMIT mouseReleased(pictureAt(event->position().toPoint()), event->button());
}
