#include "image/auto_length_tool.h"

#include <QLineF>
#include <QPainter>
#include <QPointer>
#include <QPolygonF>
#include <QRect>
#include <QSemaphore>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>
#include <exception>
#include <vector>

#include "autolength/body_outline.h"
#include "autolength/body_record.h"
#include "image/auto_length_bar.h"
#include "image/tform2.h"
#include "measurement/midline_end.h"
#include "platform/convert.h"
#include "ui/guard.h"

// The press being measured, shared with the worker that measures it.
struct AutoLengthTool::Running {
    PressWork work;
    std::atomic<bool> cancel{false};
    // Released by the worker once `body` or `failure` is set and the picture let go.
    QSemaphore ended;
    BodyLength body;
    std::exception_ptr failure;
};

AutoLengthTool::AutoLengthTool(TForm2& window)
    : window_(window),
      measure_([](const QImage& picture, QPoint press, const BodyOptions& options) {
          return measureBodyLength(picture, press, options);
      }) {
    connect(&watcher_, &QFutureWatcher<void>::finished, this, [this] {
        // Quick presses were taken at once, and a stopped one is gone: only one still running
        // that has now ended is recorded here.
        if (running_ && running_->ended.tryAcquire())
            pressEnded();
    });
}

AutoLengthTool::~AutoLengthTool() {
    // Quietly: the window is going.
    waiting_.clear();
    if (running_) {
        running_->cancel.store(true);
        running_->ended.acquire();
        running_.reset();
    }
}

void AutoLengthTool::press(const ToolPress& press) {
    if (!busy() && press.button == Qt::LeftButton) {
        if (const std::optional<int> end = endAt(press.pixel)) {
            const RecordDetail* detail = window_.measurement().correctableMidline();
            drag_ = Drag{*end, press, detail->path, press.pixel, false};
            return;
        }
    }
    queuePress(press);
}

void AutoLengthTool::queuePress(const ToolPress& press) {
    const bool first = !busy();
    waiting_.push_back(press);
    if (!first)
        return;
    startNext();
    if (!running_)
        return;
    // Most presses take a few milliseconds: recorded at once, as if measured here. A longer one
    // goes on while the window answers.
    if (running_->ended.tryAcquire(1, waitMs_)) {
        pressEnded();
        return;
    }
    busyCursor_.emplace();
}

void AutoLengthTool::startNext() {
    while (!running_ && !waiting_.empty()) {
        const ToolPress press = waiting_.front();
        waiting_.pop_front();
        std::optional<PressWork> work;
        guarded([&] { work = prepare(press); });
        if (!work)
            continue;
        const QImage* full = window_.fullSizePicture();
        auto running = std::make_shared<Running>();
        running->work = std::move(*work);
        Running* shared = running.get();
        running->work.options.cancelled = [shared] { return shared->cancel.load(); };
        running_ = running;
        // The worker holds its own reference to the picture's pixels and only reads them; it lets
        // go of them before it says it has ended, so that whatever writes to the picture next
        // finds them unshared.
        watcher_.setFuture(
            QtConcurrent::run([running, picture = *full, measure = measure_]() mutable {
                try {
                    running->body = computeBody(picture, running->work, measure);
                } catch (...) {
                    running->failure = std::current_exception();
                }
                picture = QImage();
                running->ended.release();
            }));
    }
    if (!busy()) {
        busyCursor_.reset();
        Q_EMIT idle();
    }
}

std::optional<AutoLengthTool::PressWork> AutoLengthTool::prepare(const ToolPress& press) {
    const QImage* full = window_.fullSizePicture();
    const QRect shown(QPoint(0, 0), window_.Image1->pictureSize());
    if (!full || full->isNull() || !shown.contains(press.pixel)) {
        BodyLength nothing;
        nothing.reason = QString::fromLatin1(kNoObjectHere);
        record(press.pixel, press.pixel, nothing);
        return std::nullopt;
    }
    PressWork work;
    work.press = press;
    // The displayed picture is the full-size one or its reduced copy: a pixel of it stands for the
    // full-size pixel the reduction took it from, and 5 pixels of the screen for as many of the
    // full-size picture as they cover at the zoom and the display's scale.
    work.at = window_.fullSizePixelOf(press.pixel);
    const int reachShown = window_.Image1->zoom().pictureLength(kReachScreenPixels);
    work.reach = static_cast<int>(std::ceil(reachShown * window_.displayScale()));
    work.options = optionsFor(press);
    return work;
}

BodyOptions AutoLengthTool::optionsFor(const ToolPress& press) const {
    BodyOptions options;
    options.asLoaded = window_.fullSizeAsLoaded();
    options.sensitivity = window_.AutoLengthLine->sensitivity();
    options.countTailAppendages = window_.AutoLengthLine->countTailAppendages();
    // Shift + press: the fainter outline, for this press only.
    if (press.modifiers.testFlag(Qt::ShiftModifier))
        options.sensitivity = kRaisedSensitivity;
    return options;
}

BodyLength AutoLengthTool::computeBody(const QImage& fullSize, const PressWork& work,
                                       const Measure& measure) {
    // A press on an object measures it as Measure All's press there does (no reach: the window
    // read around it is the same); only a press beside one reaches out to it.
    BodyOptions options = work.options;
    BodyLength body = measure(fullSize, work.at, options);
    if (!body.midline && body.reason == QLatin1String(kNoObjectHere) && work.reach > 0) {
        options.reach = work.reach;
        body = measure(fullSize, work.at, options);
    }
    return body;
}

void AutoLengthTool::record(QPoint shown, QPoint at, const BodyLength& body) {
    Measurement& measurement = window_.measurement();
    DataView* view = window_.dataView();
    if (!view)
        return;
    if (!body.midline) {
        measurement.autoLengthMissed(shown.x(), shown.y(), body.reason, *view);
        return;
    }
    if (const std::optional<int> earlier = earlierRecordOf(body)) {
        measurement.autoLengthMissed(shown.x(), shown.y(), alreadyMeasuredText(*earlier), *view);
        return;
    }
    // Back onto the displayed picture: the pixel that shows each point of the midline and of the
    // outline.
    const std::vector<QPoint> midline = window_.shownPolyline(body.midline->points);
    measurement.autoLengthClick({shown, midline, bodyRecordDetail(body, at)},
                                shownOutline(body.outline), body.noteTexts(),
                                window_.Image1->Canvas(), *view);
}

std::vector<QPoint> AutoLengthTool::shownOutline(const std::vector<QPointF>& outline) const {
    return outline.size() >= 3 ? window_.shownPolyline(outline) : std::vector<QPoint>{};
}

std::optional<int> AutoLengthTool::earlierRecordOf(const BodyLength& body) const {
    const Measurement& measurement = window_.measurement();
    if (body.outline.size() < 3)
        return std::nullopt;
    for (int i = 0; i < measurement.number && i < static_cast<int>(measurement.animals.size());
         ++i) {
        const tanimal& r = measurement.animals[static_cast<std::size_t>(i)];
        if (!r.detail || r.detail->outline.size() < 3 || window_.recordedOnAnEarlierPicture(r))
            continue;
        if (sameObject(r.detail->outline, body.outline))
            return i + 1;
    }
    return std::nullopt;
}

QString AutoLengthTool::alreadyMeasuredText(int record) {
    return QStringLiteral("already measured as object ") + intToStr(record);
}

void AutoLengthTool::pressEnded() {
    const std::shared_ptr<Running> ended = std::move(running_);
    running_.reset();
    guarded([&] {
        if (ended->failure)
            std::rethrow_exception(ended->failure);
        record(ended->work.press.pixel, ended->work.at, ended->body);
    });
    startNext();
}

void AutoLengthTool::waitUntilIdle() {
    while (running_) {
        running_->ended.acquire();
        pressEnded();
    }
}

void AutoLengthTool::stop() {
    const bool wasBusy = busy();
    const int dropped = static_cast<int>(waiting_.size()) + (running_ ? 1 : 0);
    waiting_.clear();
    if (running_) {
        // The measurement looks at the flag every millisecond or so.
        running_->cancel.store(true);
        running_->ended.acquire();
        running_.reset();
        watcher_.setFuture(QFuture<void>());
    }
    if (drag_) {
        drag_.reset();
        window_.Image1->update();
    }
    if (!wasBusy)
        return;
    busyCursor_.reset();
    // Said once what stopped them (another mode, another picture) is done with the line under
    // the picture, which it clears.
    const QString notice = QStringLiteral("Auto Length stopped: ") + QString::number(dropped) +
                           (dropped == 1 ? QStringLiteral(" press") : QStringLiteral(" presses")) +
                           QStringLiteral(" not measured");
    QMetaObject::invokeMethod(
        &window_,
        [window = QPointer<TForm2>(&window_), notice] {
            if (window)
                window->showNotice(notice);
        },
        Qt::QueuedConnection);
    Q_EMIT idle();
}

std::optional<int> AutoLengthTool::endAt(QPoint shown) const {
    const RecordDetail* detail = window_.measurement().correctableMidline();
    if (!detail || detail->path.size() < 2)
        return std::nullopt;
    const double reach = std::max(1, window_.Image1->zoom().pictureLength(kReachScreenPixels));
    std::optional<int> best;
    double nearest = reach + 0.5;
    for (int end : {0, 1}) {
        const QPointF full = end == 0 ? detail->path.front() : detail->path.back();
        const QPoint pixel = window_.shownPixelOf(full.toPoint());
        const double d = QLineF(QPointF(pixel), QPointF(shown)).length();
        if (d <= nearest) {
            nearest = d;
            best = end;
        }
    }
    return best;
}

std::vector<QPointF> AutoLengthTool::draggedMidline(QPoint shown) const {
    const QPointF to = window_.fullSizePixelOf(shown);
    return movedMidlineEnd(drag_->path, drag_->end == 0, to);
}

void AutoLengthTool::move(QPoint pixel, Qt::MouseButtons buttons) {
    if (!drag_ || !(buttons & Qt::LeftButton))
        return;
    repaintDrag();
    drag_->to = pixel;
    const QRect screen =
        window_.Image1->screenRect(QRect(drag_->press.pixel, drag_->to).normalized());
    if (screen.width() > kDragScreenPixels || screen.height() > kDragScreenPixels)
        drag_->moved = true;
    repaintDrag();
}

void AutoLengthTool::release(QPoint pixel, Qt::MouseButton button) {
    if (!drag_ || button != Qt::LeftButton)
        return;
    Drag drag = std::move(*drag_);
    repaintDrag();
    drag_.reset();
    if (!drag.moved) {
        // Taken and let go where it was: a press like any other.
        queuePress(drag.press);
        return;
    }
    drag.to = pixel;
    const std::vector<QPointF> path =
        movedMidlineEnd(drag.path, drag.end == 0, window_.fullSizePixelOf(pixel));
    if (path == drag.path || !window_.dataView())
        return;
    const RecordDetail* detail = window_.measurement().correctableMidline();
    window_.measurement().moveMidlineEnd(
        path, window_.shownPolyline(path),
        detail ? shownOutline(detail->outline) : std::vector<QPoint>{}, window_.Image1->Canvas(),
        *window_.dataView());
}

void AutoLengthTool::repaintDrag() {
    if (!drag_ || !drag_->moved)
        return;
    QRect r;
    for (const QPointF& p : draggedMidline(drag_->to))
        r |= QRect(window_.shownPixelOf(p.toPoint()), QSize(1, 1));
    window_.updateOverlay(r.adjusted(-3, -3, 3, 3));
}

void AutoLengthTool::paintOverlay(QPainter& painter, const QRect&,
                                  const ImageControl& control) const {
    if (!drag_ || !drag_->moved)
        return;
    // The midline as it would be, over the one drawn into the picture.
    QPolygonF line;
    const double zoom = 1 / control.zoom().pictureScale();
    for (const QPointF& p : draggedMidline(drag_->to))
        line << (QPointF(window_.shownPixelOf(p.toPoint())) + QPointF(0.5, 0.5)) * zoom;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(QColor(0, 150, 255), 2);
    pen.setCosmetic(true);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.drawPolyline(line);
    painter.restore();
}
