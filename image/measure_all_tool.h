#pragma once
// The tool of Measure All. The command (findObjects) searches the whole full-size picture,
// whatever the view and zoom, on a worker thread: the windows go on answering, a progress bar
// with Cancel appears once it has taken half a second, and nothing is written to the picture
// meanwhile (whatever would write to it ends the search first). Then the review: the candidates
// drawn over the picture (their outline, midline and number, never into the picture); a press on
// one rejects it or takes it back, a rectangle dragged rejects every one inside it; Enter (or
// Accept) records those accepted as one step, Escape (or Discard) drops them all. Zoom and pan
// work as ever. Outside a review a press measures the object under it as Auto Length does.
// Another mode, another picture shown or about to be (a load, Full Size) ends a search or a
// review without recording.

#include <QFutureWatcher>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QProgressDialog>
#include <QRect>
#include <QRectF>
#include <QString>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "autolength/measure_all.h"
#include "image/auto_length_tool.h"
#include "image/image_tool.h"
#include "measurement/record_detail.h"

class MeasureAllBar;
class TForm2;

class MeasureAllTool : public QObject, public ImageTool {
    Q_OBJECT

public:
    // What finds the objects: measureAll by default; called on a worker thread.
    using Search =
        std::function<MeasureAllResult(const QImage& fullSize, const MeasureAllSettings& settings)>;

    MeasureAllTool(TForm2& window, MeasureAllBar& bar);
    ~MeasureAllTool() override;

    // Measure All: the search begun, or the bar says why not (no picture, a review open, a
    // search under way, a size field that holds no size).
    void findObjects();
    // The review's end: the candidates accepted recorded; all of them dropped.
    void accept();
    void discard();

    enum class State { Idle, Searching, Reviewing };
    State state() const { return state_; }

    // One object found, as it is recorded when accepted.
    struct Candidate {
        RecordDetail detail;  // full-size pixels: the midline, the press, the length, the outline
        QRect object;         // the object it was found in (several candidates: a split)
        QRectF extent;        // of its midline and outline
        bool split = false;   // its object held other candidates too
        bool rejected = false;
    };
    const std::vector<Candidate>& candidates() const { return candidates_; }
    const MeasureAllCounts& counts() const { return counts_; }
    // "57 objects, 3 rejected, 2 on the edge left out, 4 split", and the other counts that are
    // not zero.
    QString summary() const;

    // The search that finds the objects from now on.
    void setSearch(Search search) { search_ = std::move(search); }
    // The settings the last search was given.
    const MeasureAllSettings& lastSettings() const { return settings_; }
    // While searching: the progress bar (shown once the search has taken half a second).
    QProgressDialog* progress() const { return progress_; }
    // How long a search goes on before its progress bar shows, from the next search on.
    static constexpr int kProgressAfterMs = 500;
    void setProgressAfter(int milliseconds) { progressAfterMs_ = milliseconds; }
    // While searching: waits until the worker has ended and its result is taken.
    void waitForSearch();
    // What a press outside a review measures with.
    AutoLengthTool& singlePress() { return single_; }
    const AutoLengthTool& singlePress() const { return single_; }

    void press(const ToolPress& press) override;
    void move(QPoint pixel, Qt::MouseButtons buttons) override;
    void release(QPoint pixel, Qt::MouseButton button) override;
    bool key(int key, Qt::KeyboardModifiers modifiers) override;
    void paintOverlay(QPainter& painter, const QRect& exposed,
                      const ImageControl& control) const override;
    void leave() override;
    void pictureWillChange() override { leave(); }

    // How far a drag must go, in screen pixels, to be a rectangle rather than a press.
    static constexpr int kDragScreenPixels = 4;

private:
    struct Outcome {
        MeasureAllResult result;
        std::exception_ptr failure;
    };
    struct Running;

    void searchEnded();
    // What every end of a search does: the progress bar closed, the worker's memory let go.
    void finishSearch();
    // Stops the search under way, if any: the worker told to stop and waited for, its result
    // dropped.
    void stopSearch();
    void showReview();
    void endReview(const QString& readout);
    // The candidate a press at `shown` (a pixel of the displayed picture) lies on, or -1.
    int candidateAt(QPoint shown) const;
    // Full-size pixels per pixel of the displayed picture, across and down.
    QPointF fullPerShown() const;
    void repaintAll();

    TForm2& window_;
    MeasureAllBar& bar_;
    AutoLengthTool single_;
    Search search_;
    State state_ = State::Idle;
    MeasureAllSettings settings_;
    std::unique_ptr<Running> running_;
    QFutureWatcher<Outcome> watcher_;
    QPointer<QProgressDialog> progress_;
    int progressAfterMs_ = kProgressAfterMs;
    std::vector<Candidate> candidates_;
    MeasureAllCounts counts_;
    // A drag on the picture during the review, in displayed pixels.
    bool pressing_ = false;
    QPoint pressedAt_, dragTo_;
    bool dragging_ = false;
};
