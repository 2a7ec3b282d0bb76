#include "image/image_control.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cstring>

ImageControl::ImageControl(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    resizeToArea();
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
    if (zoom_.step() < 0 && !makingSamples_) {
        makingSamples_ = true;
        QTimer::singleShot(0, this, &ImageControl::makeSamplesWhileIdle);
    }
    Q_EMIT zoomChanged();
}

void ImageControl::makeSamplesWhileIdle() {
    // About a millisecond of work at a time, then the event loop again.
    constexpr int kTilesAtATime = 64;
    makingSamples_ = zoom_.step() < 0 && picture_.makeSamples(kTilesAtATime);
    if (makingSamples_)
        QTimer::singleShot(0, this, &ImageControl::makeSamplesWhileIdle);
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

void ImageControl::press(QPoint screen) {
    const QPoint at = pictureAt(screen);
    Q_EMIT mousePressed(at.x(), at.y());
}

void ImageControl::paintEvent(QPaintEvent* event) {
    if (!zoom_.isActualSize()) {
        const QRect exposed = event->rect() & screenPictureRect();
        if (exposed.isEmpty())
            return;
        QPainter painter(this);
        paintZoomed(painter, exposed);
        return;
    }
    const QRect exposed = event->rect() & picture_.rect();
    if (exposed.isEmpty())
        return;
    QPainter painter(this);
    picture_.paint(exposed, [&](const QImage& source, const QRect& band) {
        painter.drawImage(band.topLeft(), source, band);
    });
}

void ImageControl::paintZoomed(QPainter& painter, const QRect& exposed) {
    // A band of screen rows at a time, through one small image.
    constexpr int kBandRows = 64;
    const int width = exposed.width();
    if (screen_.width() < width) {
        screen_ = QImage(width, kBandRows, QImage::Format_RGB32);
        if (screen_.isNull())
            return;
    }
    columns_.resize(static_cast<std::size_t>(width));
    for (int i = 0; i < width; ++i)
        columns_[static_cast<std::size_t>(i)] = zoom_.pictureAt(exposed.left() + i);
    for (int top = exposed.top(); top <= exposed.bottom(); top += kBandRows) {
        const int height = std::min(kBandRows, exposed.bottom() + 1 - top);
        // Each screen pixel from the one picture pixel it shows; zoomed in, rows of the same
        // picture row are copies of the first. Zoomed out far, the pixels come from the picture
        // as it was shown and the marks are put on them after.
        int previous = -1;
        for (int j = 0; j < height; ++j) {
            const int y = zoom_.pictureAt(top + j);
            auto* out = reinterpret_cast<QRgb*>(screen_.scanLine(j));
            if (y == previous)
                std::memcpy(out, screen_.constScanLine(j - 1), static_cast<std::size_t>(width) * 4);
            else if (zoom_.pictureLength(1) >= LazyPictureCopy::kSampleStep)
                picture_.sampleCopiedRow(y, columns_[0], zoom_.pictureLength(1), width, out);
            else
                picture_.sampleRow(y, columns_.data(), width, out);
            previous = y;
        }
        if (zoom_.step() < 0) {
            // A mark is seen wherever it lies within a screen pixel's block.
            const QRect blocks(pictureAt(QPoint(exposed.left(), top)),
                               QSize(zoom_.pictureLength(width), zoom_.pictureLength(height)));
            picture_.firstChangedInBlocks(
                blocks, zoom_.pictureLength(1),
                [&](int i, int j, QRgb c) { reinterpret_cast<QRgb*>(screen_.scanLine(j))[i] = c; });
        }
        painter.drawImage(QPoint(exposed.left(), top), screen_, QRect(0, 0, width, height));
    }
}

void ImageControl::mousePressEvent(QMouseEvent* event) {
    press(event->position().toPoint());
}
