/*
 * Searches the full-size picture for objects on a worker thread and holds what it finds for review
 * before anything is recorded. findObjects takes the tool from Idle to Searching, searchEnded
 * turns the outcome into candidates_ and opens the review, and accept, discard or leave brings it
 * back to Idle. While Idle, mouse input goes to single_, the tool for one object at a time.
 * Candidates are kept in full-size pixels; presses and painting convert through fullPerShown. The
 * worker reports through queued calls and its future, so state_ and candidates_ change outside the
 * worker.
 */
#include "image/measure_all_tool.h"

#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QProgressDialog>
#include <QPushButton>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "autolength/body_record.h"
#include "image/measure_all_bar.h"
#include "image/tform2.h"
#include "platform/convert.h"
#include "platform/system_memory.h"
#include "ui/guard.h"

namespace {

// The progress bar's steps: the share done in thousandths.
constexpr int kProgressSteps = 1000;
// How soon the progress bar appears.
// How near a press must come to a candidate, in screen pixels, where its object's box does not
// reach.
constexpr int kPressReachScreenPixels = 5;

// The review's colours: a candidate stands apart from the scan and from the records' marks.
const QColor kCandidate(0, 150, 255);
const QColor kRejected(120, 120, 120);
const QColor kCross(220, 30, 30);

// A number with its noun: 1 gives "1 object", 0 and 2 give "0 objects" and "2 objects".
QString count(int n, const char* one, const char* many) {
    return intToStr(n) + u' ' + QString::fromLatin1(n == 1 ? one : many);
}

QRectF extentOf(const RecordDetail& d) {
    QRectF r;
    for (const auto* points : {&d.path, &d.outline}) {
        for (const QPointF& p : *points)
            r |= QRectF(p, QSizeF(0, 0)).adjusted(-0.5, -0.5, 0.5, 0.5);
    }
    return r;
}

// The shortest distance from p to any segment; infinity for no points, so an empty path never wins
// a comparison.
double distanceToPolyline(const std::vector<QPointF>& points, QPointF p) {
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const QPointF a = points[i], ab = points[i + 1] - a;
        const double l2 = QPointF::dotProduct(ab, ab);
        // The foot of the perpendicular, held within the segment. From (0,0) to (10,0) with p at
        // (13,4), t is 1.3, clamped to 1, and the distance is 5. A segment of no length counts as
        // its first point.
        const double t = l2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / l2, 0.0, 1.0) : 0.0;
        best = std::min(best, QLineF(a + t * ab, p).length());
    }
    if (points.size() == 1)
        best = QLineF(points.front(), p).length();
    return best;
}

}  // namespace

// The search under way: the flag that stops it, shared with the worker.
struct MeasureAllTool::Running {
    // Shared because progress calls still queued when the search ends read the flag after this
    // object is gone.
    std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
};

MeasureAllTool::MeasureAllTool(TForm2& window, MeasureAllBar& bar)
    : window_(window),
      bar_(bar),
      single_(window),
      search_([](const QImage& picture, const MeasureAllSettings& settings) {
          return measureAll(picture, settings);
      }) {
    connect(&watcher_, &QFutureWatcher<Outcome>::finished, this, &MeasureAllTool::searchEnded);
    connect(bar_.Accept, &QPushButton::clicked, this, [this] { guarded([&] { accept(); }); });
    connect(bar_.Discard, &QPushButton::clicked, this, [this] { guarded([&] { discard(); }); });
}

// Waits for a running worker, so no search outlives the tool.
MeasureAllTool::~MeasureAllTool() {
    stopSearch();
}

// Starts a search, or says in the readout why it does not. Everything that can refuse comes before
// running_ and state_ are touched, so a refusal leaves the tool as it was.
void MeasureAllTool::findObjects() {
    if (state_ == State::Searching) {
        bar_.setReadout(QStringLiteral("Measure All is searching the picture: wait, or Cancel"));
        return;
    }
    if (state_ == State::Reviewing) {
        bar_.setReadout(summary() + QStringLiteral(" \u2014 review them first: Enter or Accept "
                                                   "records them, Escape or Discard drops them"));
        return;
    }
    const QImage* full = window_.fullSizePicture();
    if (!full || full->isNull()) {
        bar_.setReadout(QString::fromLatin1(kNoPicture));
        return;
    }
    QString error;
    const std::optional<MeasureAllBar::Sizes> sizes = bar_.sizes(&error);
    if (!sizes) {
        bar_.setReadout(error);
        return;
    }
    // The fields are millimetres of the calibration in force, or pixels of the scan.
    const Measurement& m = window_.measurement();
    // At 40 scan pixels per millimetre, a minimum of 0.25 mm becomes 10 pixels.
    const double scale = bar_.millimetres() ? m.scanPixelsPerMm() : 1.0;
    settings_ = MeasureAllSettings();
    settings_.minimumSize = sizes->minimum * scale;
    // 0 passes on "no maximum"; the bar refuses a typed maximum of 0, so the two cannot be
    // confused.
    settings_.maximumSize = sizes->maximum ? *sizes->maximum * scale : 0;
    // The scan as loaded, never a mark drawn into it since: the same pixels a press reads. Its
    // writers (Full Size, a load) end the search first (pictureWillChange).
    settings_.asLoaded = window_.fullSizeAsLoaded();

    running_ = std::make_unique<Running>();
    const std::shared_ptr<std::atomic<bool>> cancel = running_->cancel;
    MeasureAllSettings settings = settings_;
    // A plain pointer, kept valid by the progress function below: it captures the shared flag and
    // travels to the worker in the same settings.
    settings.cancel = cancel.get();
    QPointer<MeasureAllTool> self(this);
    settings.progress = [self, cancel](double done) {
        // The search calls this on its worker thread, and widgets may be touched only on the GUI
        // thread, hence the queued call. A share of 0.25 sets the bar to 250.
        QMetaObject::invokeMethod(
            self,
            [self, cancel, done] {
                if (self && self->progress_ && !cancel->load())
                    self->progress_->setValue(static_cast<int>(done * kProgressSteps));
            },
            Qt::QueuedConnection);
    };

    progress_ = new QProgressDialog(QStringLiteral("Measure All: finding every object of the "
                                                   "picture\u2026"),
                                    QStringLiteral("Cancel"), 0, kProgressSteps, &window_);
    progress_->setWindowTitle(QStringLiteral("Measure All"));
    progress_->setWindowModality(Qt::NonModal);
    // With both off, reaching the last step neither hides nor resets the dialog; it stays until
    // finishSearch takes it away.
    progress_->setAutoClose(false);
    progress_->setAutoReset(false);
    progress_->setMinimumDuration(progressAfterMs_);
    connect(progress_, &QProgressDialog::canceled, this, [this] {
        guarded([&] {
            stopSearch();
            bar_.setReadout(QStringLiteral("Measure All cancelled: nothing recorded"));
        });
    });
    // From here on the dialog shows itself once the search has taken half a second.
    progress_->setValue(0);

    // stopSearch, waitForSearch and searchEnded act in this state alone.
    state_ = State::Searching;
    bar_.setReadout(QStringLiteral("Searching the picture\u2026"));
    // The worker holds its own reference to the picture's pixels: it only reads them, and a
    // picture put in Bitmap's place meanwhile does not take them away under it.
    watcher_.setFuture(QtConcurrent::run([picture = *full, settings, search = search_]() mutable {
        Outcome outcome;
        // A failure travels back inside the outcome, so that searchEnded can rethrow it under
        // guarded, outside the worker.
        try {
            outcome.result = search(picture, settings);
        } catch (...) {
            outcome.failure = std::current_exception();
        }
        // Let go of the pixels before the search counts as ended: whatever writes to the picture
        // next must not find them shared, or it would copy them all.
        picture = QImage();
        return outcome;
    }));
}

// Blocks until the search is done and handles its result at once, without waiting for the finished
// signal. That signal, if it still comes, finds another state and does nothing.
void MeasureAllTool::waitForSearch() {
    if (state_ != State::Searching)
        return;
    watcher_.waitForFinished();
    searchEnded();
}

// Cancels the search and drops its outcome, returning once the worker has ended. It writes no
// readout: each caller that wants one sets its own afterwards.
void MeasureAllTool::stopSearch() {
    if (state_ != State::Searching)
        return;
    // The flag goes up before the wait; the other way round, the wait would last for the whole
    // search.
    running_->cancel->store(true);
    // The worker looks at the flag before every band and every press: a few milliseconds.
    watcher_.waitForFinished();
    // An empty future lets go of the unread outcome.
    watcher_.setFuture(QFuture<Outcome>());
    finishSearch();
}

// The common end of stopped and completed searches, called once the worker is done. It leaves the
// tool Idle; a review, if there is one, is opened afterwards.
void MeasureAllTool::finishSearch() {
    running_.reset();
    state_ = State::Idle;
    if (progress_) {
        // Disabled, its Escape (a shortcut of its own) ends nothing that comes next, even where
        // the window system makes it the active window only once it is hidden; it goes at the
        // next turn of the event loop, as this may run in its own signal (Cancel).
        progress_->setEnabled(false);
        progress_->hide();
        progress_->deleteLater();
    }
    // Cleared now although the dialog is deleted later, so that progress calls still queued leave
    // it alone.
    progress_ = nullptr;
    // The search's working memory, freed on its own threads, goes back to the system.
    trimFreedMemory();
}

// Runs on the watcher's signal or directly from waitForSearch, and handles an outcome once.
void MeasureAllTool::searchEnded() {
    // A signal may arrive after its search was stopped, or even when a new one has begun, so the
    // future held now is asked whether it is finished.
    if (state_ != State::Searching || !watcher_.future().isFinished())
        return;
    QFuture<Outcome> future = watcher_.future();
    // Moves the outcome out, which leaves the future without a result; the watcher gets an empty
    // one next.
    Outcome outcome = future.takeResult();
    watcher_.setFuture(QFuture<Outcome>());
    // Before the outcome is looked at, so that the dialog is gone and the state is Idle even when
    // the failure below is rethrown.
    finishSearch();
    guarded([&] {
        if (outcome.failure) {
            // The readout comes first because the rethrow leaves the lambda.
            bar_.setReadout(QStringLiteral("Measure All failed: nothing recorded"));
            std::rethrow_exception(outcome.failure);
        }
        if (outcome.result.cancelled)
            return;
        if (!outcome.result.message.isEmpty()) {
            bar_.setReadout(outcome.result.message);
            return;
        }
        counts_ = outcome.result.counts;
        candidates_.clear();
        candidates_.reserve(outcome.result.candidates.size());
        // Counts candidates by the top-left corner of their object's box. Two candidates whose box
        // starts at (40, 60) give that corner a count of 2, and both are marked split below.
        std::map<std::pair<int, int>, int> perObject;
        for (const MeasureAllCandidate& c : outcome.result.candidates)
            ++perObject[{c.box.x(), c.box.y()}];
        for (const MeasureAllCandidate& c : outcome.result.candidates) {
            Candidate candidate;
            candidate.detail = bodyRecordDetail(c.body, c.press);
            candidate.detail.method = RecordDetail::Method::MeasureAll;
            candidate.object = c.box;
            candidate.extent = extentOf(candidate.detail);
            candidate.split =
                (c.body.notes & kSplitFromTouching) != 0 || perObject[{c.box.x(), c.box.y()}] > 1;
            candidates_.push_back(std::move(candidate));
        }
        showReview();
    });
}

// Needs candidates_ and counts_ already filled, as the summary is made from them.
void MeasureAllTool::showReview() {
    state_ = State::Reviewing;
    bar_.setReviewing(true);
    bar_.setReadout(summary());
    repaintAll();
}

// Empties the review and returns to Idle. It clears candidates_, so a caller takes what it needs
// from them first.
void MeasureAllTool::endReview(const QString& readout) {
    candidates_.clear();
    candidates_.shrink_to_fit();
    counts_ = MeasureAllCounts();
    // A button still held when the review ends must not reject anything on its release.
    pressing_ = dragging_ = false;
    state_ = State::Idle;
    bar_.setReviewing(false);
    bar_.setReadout(readout);
    repaintAll();
}

// Builds the readout from candidates_ and counts_, leaving out parts that are zero, as in "57
// objects, 3 rejected, 2 split". The object count always stands, even at 0.
QString MeasureAllTool::summary() const {
    int accepted = 0, rejected = 0, split = 0;
    for (const Candidate& c : candidates_) {
        (c.rejected ? rejected : accepted) += 1;
        // Rejected candidates count here too, so rejecting one does not change the split figure.
        split += c.split ? 1 : 0;
    }
    QStringList parts{count(accepted, "object", "objects")};
    if (rejected > 0)
        parts << intToStr(rejected) + QStringLiteral(" rejected");
    if (counts_.onEdge > 0)
        parts << intToStr(counts_.onEdge) + QStringLiteral(" on the edge left out");
    if (split > 0)
        parts << intToStr(split) + QStringLiteral(" split");
    // A press finds nothing on what is too small for it (a speck of under 6 x 6 pixels): too
    // small as well, for whoever reads the count.
    const QString nothing = QString::fromLatin1(kNoObjectHere);
    const auto pressedOnNothing = counts_.refused.find(nothing);
    // With 4 too small and 3 refused as kNoObjectHere the text says "7 too small"; the loop below
    // skips that reason so they are not counted twice.
    const int tooSmall = counts_.tooSmall +
                         (pressedOnNothing != counts_.refused.end() ? pressedOnNothing->second : 0);
    if (tooSmall > 0)
        parts << intToStr(tooSmall) + QStringLiteral(" too small");
    if (counts_.tooLarge > 0)
        parts << intToStr(counts_.tooLarge) + QStringLiteral(" too large");
    for (const auto& [reason, n] : counts_.refused) {
        if (reason != nothing)
            parts << intToStr(n) + QStringLiteral(" not measured (") + reason + u')';
    }
    return parts.join(QStringLiteral(", "));
}

// Records the candidates not rejected, in their order in candidates_, which is also the order
// paintOverlay numbers them in.
void MeasureAllTool::accept() {
    if (state_ != State::Reviewing)
        return;
    std::vector<MeasuredBody> bodies;
    for (const Candidate& c : candidates_) {
        if (c.rejected)
            continue;
        MeasuredBody body;
        // The press and midline are converted for the displayed picture; the detail keeps its
        // full-size coordinates.
        body.press = window_.shownPixelOf(c.detail.press.toPoint());
        body.midline = window_.shownPolyline(c.detail.path);
        body.detail = c.detail;
        bodies.push_back(std::move(body));
    }
    // Worked out before endReview empties candidates_.
    const int rejected = static_cast<int>(candidates_.size() - bodies.size());
    // The review closes before anything is recorded, so its overlay and state are gone when the
    // marks are drawn. The bodies are copies and survive it.
    endReview(bodies.empty() ? QStringLiteral("Nothing recorded: every object was rejected")
                             : count(static_cast<int>(bodies.size()), "object", "objects") +
                                   QStringLiteral(" recorded") +
                                   (rejected > 0 ? QStringLiteral(", ") + intToStr(rejected) +
                                                       QStringLiteral(" rejected")
                                                 : QString()));
    if (!bodies.empty() && window_.dataView())
        window_.measurement().measureAllAccepted(bodies, window_.Image1->Canvas(),
                                                 *window_.dataView());
}

void MeasureAllTool::discard() {
    if (state_ != State::Reviewing)
        return;
    endReview(QStringLiteral("Discarded: nothing recorded"));
}

// single_ is told in every state, then a search is stopped or a review dropped. From Idle the
// readout stays as it is.
void MeasureAllTool::leave() {
    single_.leave();
    if (state_ == State::Searching) {
        stopSearch();
        bar_.setReadout(QStringLiteral("Measure All ended: nothing recorded"));
    } else if (state_ == State::Reviewing) {
        endReview(QStringLiteral("Measure All ended: nothing recorded"));
    }
}

// Full-size pixels per displayed pixel on each axis: a picture 8000 wide shown 2000 wide gives 4.
// With either picture missing it is 1, which also avoids dividing by zero.
QPointF MeasureAllTool::fullPerShown() const {
    const QImage* full = window_.fullSizePicture();
    const QSize shown = window_.Image1->pictureSize();
    if (!full || full->isNull() || shown.isEmpty())
        return {1, 1};
    return {double(full->width()) / shown.width(), double(full->height()) / shown.height()};
}

// The index of the candidate a press means, or -1. Boxes widened by the reach choose who takes
// part, then the smallest distance to the midline wins, with 0 for a press inside the outline. At
// scale 4, displayed column 10 covers full-size 40 to 43 and is tested at 41.5.
int MeasureAllTool::candidateAt(QPoint shown) const {
    const QPointF scale = fullPerShown();
    // The middle of the full-size pixels the displayed one stands for.
    const QPointF at((shown.x() + 0.5) * scale.x() - 0.5, (shown.y() + 0.5) * scale.y() - 0.5);
    // The reach stays the same on screen at any zoom: with 2 picture pixels to a screen pixel and
    // a scale of 4, 5 screen pixels are 40 full-size ones.
    const double reach = window_.Image1->zoom().pictureLength(kPressReachScreenPixels) *
                         std::max(scale.x(), scale.y());
    int best = -1;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < candidates_.size(); ++i) {
        const Candidate& c = candidates_[i];
        const QRectF object = QRectF(c.object).adjusted(-0.5, -0.5, 0.5, 0.5) | c.extent;
        if (!object.adjusted(-reach, -reach, reach, reach).contains(at))
            continue;
        double distance = distanceToPolyline(c.detail.path, at);
        if (c.detail.outline.size() >= 3 &&
            QPolygonF(QList<QPointF>(c.detail.outline.begin(), c.detail.outline.end()))
                .containsPoint(at, Qt::OddEvenFill))
            distance = 0;
        // Strictly less, so of overlapping objects at equal distance the first in the list is
        // taken.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(i);
        }
    }
    return best;
}

// In a review a left press only notes where it began; release decides whether it was a click or a
// band. During a search presses are ignored.
void MeasureAllTool::press(const ToolPress& press) {
    if (state_ == State::Idle) {
        single_.press(press);
        return;
    }
    if (state_ != State::Reviewing || press.button != Qt::LeftButton)
        return;
    pressing_ = true;
    dragging_ = false;
    pressedAt_ = dragTo_ = press.pixel;
}

void MeasureAllTool::move(QPoint pixel, Qt::MouseButtons buttons) {
    if (state_ == State::Idle)
        single_.move(pixel, buttons);
    if (!pressing_ || !(buttons & Qt::LeftButton))
        return;
    // The old band, taken before dragTo_ moves, so that the repaint below also wipes what it no
    // longer covers.
    const QRect before = QRect(pressedAt_, dragTo_).normalized();
    dragTo_ = pixel;
    // Measured on screen, so the hand movement that makes a drag does not depend on the zoom.
    // dragging_ is not taken back when the mouse returns to its start.
    const QRect screen = window_.Image1->screenRect(QRect(pressedAt_, dragTo_).normalized());
    if (screen.width() > kDragScreenPixels || screen.height() > kDragScreenPixels)
        dragging_ = true;
    window_.updateOverlay(
        (before | QRect(pressedAt_, dragTo_).normalized()).adjusted(-2, -2, 2, 2));
}

// Ends a press of the review: a click switches one candidate between rejected and kept, a band
// rejects those inside it.
void MeasureAllTool::release(QPoint pixel, Qt::MouseButton button) {
    if (state_ == State::Idle)
        single_.release(pixel, button);
    if (!pressing_ || button != Qt::LeftButton)
        return;
    pressing_ = false;
    if (!dragging_) {
        // Looks where the press began, not where it ended: a slight slip of the mouse does not
        // change the object meant.
        const int i = candidateAt(pressedAt_);
        if (i >= 0) {
            candidates_[static_cast<std::size_t>(i)].rejected =
                !candidates_[static_cast<std::size_t>(i)].rejected;
        }
    } else {
        dragging_ = false;
        dragTo_ = pixel;
        // The rectangle in full-size pixels: the displayed pixels it covers, whole.
        const QPointF scale = fullPerShown();
        const QRect shown = QRect(pressedAt_, dragTo_).normalized();
        // At scale 4, displayed columns 10 to 12 become 39.5 to 51.5, the outer edges of full-size
        // pixels 40 to 51.
        const QRectF band(
            QPointF(shown.left() * scale.x(), shown.top() * scale.y()) - QPointF(0.5, 0.5),
            QPointF((shown.right() + 1) * scale.x(), (shown.bottom() + 1) * scale.y()) -
                QPointF(0.5, 0.5));
        // An object must lie wholly inside to be rejected. A band does not bring back those
        // already rejected; a click does.
        for (Candidate& c : candidates_) {
            if (band.contains(c.extent))
                c.rejected = true;
        }
    }
    bar_.setReadout(summary());
    repaintAll();
}

// Returns false for a key it has no use for in the present state, leaving it to the caller: Enter
// counts in a review, Escape in a review or a search.
bool MeasureAllTool::key(int key, Qt::KeyboardModifiers) {
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (state_ != State::Reviewing)
                return false;
            accept();
            return true;
        case Qt::Key_Escape:
            if (state_ == State::Reviewing) {
                discard();
                return true;
            }
            if (state_ == State::Searching) {
                stopSearch();
                bar_.setReadout(QStringLiteral("Measure All cancelled: nothing recorded"));
                return true;
            }
            return false;
        default:
            return false;
    }
}

void MeasureAllTool::repaintAll() {
    window_.Image1->update();
}

// Draws the review over the picture from candidates_, or lets single_ draw while Idle. Nothing is
// changed here, so any part can be repainted at any time.
void MeasureAllTool::paintOverlay(QPainter& painter, const QRect& exposed,
                                  const ImageControl& control) const {
    if (state_ == State::Idle)
        single_.paintOverlay(painter, exposed, control);
    if (state_ != State::Reviewing)
        return;
    // Full-size coordinates (pixel centres on whole numbers) to the control's: through the
    // displayed picture's pixels, then the zoom.
    const QPointF perShown = fullPerShown();
    // Screen pixels per displayed pixel.
    const double zoom = 1 / control.zoom().pictureScale();
    // Half a pixel is added because whole numbers are pixel centres. With 4 full-size pixels to a
    // displayed one and a zoom of 2, 41.5 becomes 42 / 4 * 2 = 21.
    const auto toScreen = [&](QPointF p) {
        return QPointF(((p.x() + 0.5) / perShown.x()) * zoom,
                       ((p.y() + 0.5) / perShown.y()) * zoom);
    };
    // Wider than the exposed area, because an object's number stands beside its box and may reach
    // in when the box does not.
    const QRectF visible = QRectF(exposed).adjusted(-40, -40, 40, 40);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QFont font = painter.font();
    font.setPointSize(8);
    painter.setFont(font);
    // Numbers go on from the measurement's own: if that is 12, the first candidate kept shows 13.
    // Rejected ones take no number, so those after them move up.
    int number = window_.measurement().number;
    for (const Candidate& c : candidates_) {
        // Counted before the visibility test; otherwise a partial repaint would give the same
        // object another number.
        if (!c.rejected)
            ++number;
        const QRectF box(toScreen(c.extent.topLeft()), toScreen(c.extent.bottomRight()));
        if (!visible.intersects(box.adjusted(-1, -1, 1, 1)))
            continue;
        const QColor colour = c.rejected ? kRejected : kCandidate;
        painter.setOpacity(c.rejected ? 0.45 : 1.0);
        if (c.detail.outline.size() >= 3) {
            QPolygonF outline;
            for (const QPointF& p : c.detail.outline)
                outline << toScreen(p);
            QPen pen(colour, 1);
            pen.setCosmetic(true);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawPolygon(outline);
        }
        QPolygonF midline;
        for (const QPointF& p : c.detail.path)
            midline << toScreen(p);
        QPen pen(colour, 2);
        pen.setCosmetic(true);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.drawPolyline(midline);
        if (c.rejected) {
            // Crossed out over the object.
            painter.setOpacity(0.8);
            QPen cross(kCross, 2);
            cross.setCosmetic(true);
            painter.setPen(cross);
            const QRectF x = box.adjusted(-3, -3, 3, 3);
            painter.drawLine(x.topLeft(), x.bottomRight());
            painter.drawLine(x.topRight(), x.bottomLeft());
            // A rejected object gets no number label.
            continue;
        }
        if (midline.isEmpty())
            continue;
        const QString text = intToStr(number);
        // The label stands a little right of and below the midline's last point.
        const QPointF at = midline.back() + QPointF(5, 5);
        const QRectF label = painter.boundingRect(QRectF(at, QSizeF(1, 1)), Qt::TextDontClip, text);
        painter.setOpacity(0.85);
        painter.fillRect(label, Qt::white);
        painter.setOpacity(1);
        painter.setPen(colour.darker(160));
        painter.drawText(label, text);
    }
    // The last candidate may have left the painter at a rejected one's opacity.
    painter.setOpacity(1);
    if (dragging_) {
        const QRect band = control.screenRect(QRect(pressedAt_, dragTo_).normalized());
        QPen pen(kCross, 1, Qt::DashLine);
        pen.setCosmetic(true);
        painter.setPen(pen);
        painter.setBrush(QColor(220, 30, 30, 40));
        painter.setRenderHint(QPainter::Antialiasing, false);
        // A one-pixel outline covers one pixel more than the rectangle's width and height, so both
        // are reduced by one to stay within the band.
        painter.drawRect(band.adjusted(0, 0, -1, -1));
    }
    painter.restore();
}
