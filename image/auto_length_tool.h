#pragma once
// The tool of Auto Length: a press finds the object under it (or within 5 screen pixels beside
// it) in the full-size picture, whatever the view and zoom, at the sensitivity and with what
// counts as body as the window's Auto Length line says (Shift + press: at the raised sensitivity,
// once), and records it measured along its body, its outline drawn with its midline; a press
// that finds none, or finds what a record of the measurement already measured on this picture,
// records nothing and says why.
//
// A press is measured on a worker thread and recorded on the window's: a quick one (the common
// case, a few milliseconds) is waited for and recorded at once; a long one (a long thin object)
// leaves the window answering, with the wait cursor up, and is recorded when it ends. Presses made
// meanwhile wait in order, each measured when its turn comes. Another mode, another picture shown
// or about to be (a load, Full Size), or the window going stops the press under way and drops
// those waiting, recording none of them.
//
// After a press, either end of the midline just drawn can be dragged: along the body it slides
// the end along the midline, beyond the end it carries the midline on straight to the mouse; the
// record follows as one step ("Midline End").

#include <QFutureWatcher>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "autolength/body_length.h"
#include "image/image_tool.h"
#include "ui/busy_cursor.h"

class TForm2;

class AutoLengthTool : public QObject, public ImageTool {
    Q_OBJECT

public:
    // How near a press must come to an object, or to an end of the midline to drag it, in pixels
    // of the screen.
    static constexpr int kReachScreenPixels = 5;
    // How far the mouse must move from the end it took before that end is dragged, in pixels of
    // the screen: less is a press like any other.
    static constexpr int kDragScreenPixels = 3;
    // How long a press is waited for before the window goes on answering and the press is
    // recorded once it ends.
    static constexpr int kWaitMilliseconds = 40;
    // That wait from the next press on.
    void setWait(int milliseconds) { waitMs_ = milliseconds; }

    // What measures a press: measureBodyLength by default; called on a worker thread.
    using Measure =
        std::function<BodyLength(const QImage& fullSize, QPoint press, const BodyOptions& options)>;

    explicit AutoLengthTool(TForm2& window);
    ~AutoLengthTool() override;

    void press(const ToolPress& press) override;
    void move(QPoint pixel, Qt::MouseButtons buttons) override;
    void release(QPoint pixel, Qt::MouseButton button) override;
    void paintOverlay(QPainter& painter, const QRect& exposed,
                      const ImageControl& control) const override;
    void pictureWillChange() override { stop(); }
    void leave() override { stop(); }

    // A press is being measured or waits for its turn.
    bool busy() const { return running_ != nullptr || !waiting_.empty(); }
    // Presses waiting for their turn, beside the one being measured.
    int waiting() const { return static_cast<int>(waiting_.size()); }
    // Waits until every press made is recorded, each in its turn, here and now.
    void waitUntilIdle();
    // The measurement of presses from now on.
    void setMeasure(Measure measure) { measure_ = std::move(measure); }

    // What a press measures with, as the user chose (reach aside).
    BodyOptions optionsFor(const ToolPress& press) const;
    // Records `body`, measured for a press at pixel `shown` of the displayed picture on full-size
    // pixel `at`, or says why not: no midline (its reason), or an earlier record's object.
    void record(QPoint shown, QPoint at, const BodyLength& body);
    // The number of the first record of the measurement, completed on the picture on display,
    // whose outline is of the same object as `body`'s; none when no record is.
    std::optional<int> earlierRecordOf(const BodyLength& body) const;
    // "already measured as object 7".
    static QString alreadyMeasuredText(int record);
    // An outline in full-size pixels as the displayed picture shows it; none for fewer than three
    // points.
    std::vector<QPoint> shownOutline(const std::vector<QPointF>& outline) const;

Q_SIGNALS:
    // The last press made was recorded (or dropped): nothing is being measured any more.
    void idle();

private:
    // One press as it is measured: where, on the picture it was made on, with what options.
    struct PressWork {
        ToolPress press;
        QPoint at;      // the full-size pixel pressed
        int reach = 0;  // full-size pixels a press beside an object reaches
        BodyOptions options;
    };
    struct Running;

    // A press to be measured: waits for its turn.
    void queuePress(const ToolPress& press);
    // The next press waiting begins, if none is being measured.
    void startNext();
    // What the press at its turn is measured with; none where it measures nothing (no picture,
    // off the picture), which it records at once.
    std::optional<PressWork> prepare(const ToolPress& press);
    // On a worker thread: the body under the press.
    static BodyLength computeBody(const QImage& fullSize, const PressWork& work,
                                  const Measure& measure);
    // The press being measured ended: recorded, and the next one begun.
    void pressEnded();
    // Stops the press being measured and drops those waiting.
    void stop();

    // The end of the last record's midline within reach of `shown` (a pixel of the displayed
    // picture): 0 its first point, 1 its last; none otherwise.
    std::optional<int> endAt(QPoint shown) const;
    // The midline, in full-size pixels, with the end taken dragged to `shown`.
    std::vector<QPointF> draggedMidline(QPoint shown) const;
    void repaintDrag();

    TForm2& window_;
    Measure measure_;
    int waitMs_ = kWaitMilliseconds;
    std::deque<ToolPress> waiting_;
    std::shared_ptr<Running> running_;
    QFutureWatcher<void> watcher_;
    std::optional<BusyCursor> busyCursor_;
    // An end of the midline taken by a press: which, where it was taken, where the mouse is.
    struct Drag {
        int end = 0;
        ToolPress press;
        std::vector<QPointF> path;  // the midline taken, full-size pixels
        QPoint to;
        bool moved = false;
    };
    std::optional<Drag> drag_;
};
