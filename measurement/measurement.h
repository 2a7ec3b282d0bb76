#pragma once
// The current measurement: its state, what the mode commands and a press on the picture do to
// it, and its history of steps. Pure logic: it draws and reports only through DrawingSurface and
// DataView.
//
// It owns its history, keeps every step it takes in it under the step's name ("Click", "Auto
// Length"), and decides, from what happened, when a new history begins: a measurement begun (a
// mode command, a completed calibration), a picture shown or chosen, the picture stamped.
// `changed()` tells listeners after every change of its records, mode, calibration or history.

#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "measurement/history.h"
#include "measurement/measurement_state.h"
#include "measurement/modes.h"

class DataView;
class DrawingSurface;

// An object measured along its body and recorded as Auto Length records it: where it was pressed
// and its midline, end to end, in pixels of the displayed picture; how it was found, in pixels of
// the full-size picture (the midline, the press, the exact length, the outline where there is one).
struct MeasuredBody {
    QPoint press;
    std::vector<QPoint> midline;
    RecordDetail detail;
};

// The state is public for reading (the windows show it, tests inspect it); the windows change it
// only through the operations below, which say what happened.
class Measurement : public QObject, public MeasurementState {
    Q_OBJECT

public:
    explicit Measurement(std::size_t historyBudgetBytes = History::kDefaultBudgetBytes)
        : history_(historyBudgetBytes) {}

    // The mode a press is measured in now, as the flags and the last mode command make it.
    Mode mode() const;

    // Begins a new measurement: one record kept, counters and the previous click reset.
    void startmeasurement();

    // A press of a mouse button at pixel (X, Y) of the displayed picture: click processing alone.
    void Image1MouseDown(int X, int Y, DrawingSurface& surface, DataView& view);

    // The same press, kept in the history as a step "Click" that can be taken back.
    void click(int X, int Y, DrawingSurface& surface, DataView& view);

    // A press at (X, Y) in Auto Length that found an object: its midline in pixels of the
    // displayed picture, end to end, and how it was found (`detail`: the midline, the press and
    // the length in pixels of the full-size picture, and the outline where there is one). Drawn
    // and recorded as a series object is (the midline, cross-hairs at both ends, the number beside
    // the far one, a record from end to end), kept in the history as a step "Auto Length".
    void autoLengthClick(int X, int Y, const std::vector<QPoint>& midline, RecordDetail detail,
                         DrawingSurface& surface, DataView& view);
    // The same with the object's outline drawn too, first, thin in the pen's colour (a closed
    // polygon in pixels of the displayed picture; none for an empty one), and `notes` on what
    // was left out after the length in the length read-out: "57 (legs and antennae left out)".
    // The outline and the read-out are part of the step.
    void autoLengthClick(const MeasuredBody& body, const std::vector<QPoint>& outline,
                         const QStringList& notes, DrawingSurface& surface, DataView& view);
    // The record whose midline an end may be dragged of: the last one, while the step that
    // recorded it ("Auto Length", or a "Midline End" since) is the last one done; nullptr
    // otherwise.
    const RecordDetail* correctableMidline() const;
    // The last record's midline with an end dragged: `path` in full-size pixels, `midline` in
    // pixels of the displayed picture. Its drawing is replaced, its length and size follow, and
    // the record is kept otherwise; one step "Midline End". The object's `outline` (pixels of the
    // displayed picture, none for an empty one) is drawn again under it. Nothing while
    // correctableMidline() is none.
    void moveMidlineEnd(const std::vector<QPointF>& path, const std::vector<QPoint>& midline,
                        const std::vector<QPoint>& outline, DrawingSurface& surface,
                        DataView& view);
    // A press at (X, Y) in Auto Length that found nothing: says why in the read-outs, and
    // records, draws and counts nothing.
    void autoLengthMissed(int X, int Y, const QString& reason, DataView& view);

    // The objects Measure All found and the user accepted, in their order: each drawn and
    // recorded as autoLengthClick draws and records one (numbered on after the records there
    // are, under the replicate chosen now, method MeasureAll), all of them one step named
    // measureAllStepName(count). Nothing at all for none.
    void measureAllAccepted(const std::vector<MeasuredBody>& bodies, DrawingSurface& surface,
                            DataView& view);
    // "Measure All (57 objects)", "Measure All (1 object)".
    static QString measureAllStepName(std::size_t objects);

    bool canUndo() const { return history_.canUndo(); }
    bool canRedo() const { return history_.canRedo(); }
    // The calibration in force as pixels of the scan per millimetre, and its name for results
    // other programs read ("standard", "preset Flatbed 600 dpi", "ruler", "resolution").
    double scanPixelsPerMm() const;
    QString calibrationName() const;

    // The names of the steps undo and redo would take ("Click", "Auto Length"); empty when none.
    QString undoName() const { return history_.undoName(); }
    QString redoName() const { return history_.redoName(); }
    // The last step taken back: its pixels, the measurement and the view as before it.
    void undo(DataView& view);
    // The last step taken back done again, with the same pixels, state and messages; changed()
    // comes once all but the messages is done again, before a message waits for the user.
    void redo(DataView& view);
    const History& history() const { return history_; }

    // The arm length of the cross-hair (the "Cursor size" setting).
    void setCursorSize(std::int32_t armLength) { size = armLength; }
    // The next click begins a new line: no segment to the click before it.
    void beginNewLine() { new_ = true; }
    // A picture was chosen for loading from a file: the next click begins a new line and a fresh
    // series pair, whether the picture loaded or not.
    void pictureLoaded();
    // A picture was put on display, at `scale` full-size pixels per pixel of it: what was drawn
    // before is not on it.
    void pictureShown(double scale = 1);
    // The click count was stamped on the picture: the stamp is no click, and what came before it
    // is not taken back through it.
    void pictureStamped();
    // Sizes in millimetres from now on, at `pixelsPerMm` whole pixels of the scan per millimetre,
    // from the scanner preset `preset`.
    void putCalibrationInForce(std::int32_t pixelsPerMm, const QString& preset = {});
    // No sizes in millimetres until a calibration is put in force again.
    void switchCalibrationOff();
    // An exact calibration of the scan put in force (from a ruler found on it, or from the
    // resolution its file states), as a step of its own named `stepName` ("Ruler Calibration"):
    // sizes from now on are lengths in pixels of the scan over `pixelsPerMm`, unrounded; `note`
    // says where it came from ("from the ruler (190 ticks, ± 0.02 %)"). The records already
    // completed keep their sizes, as they do when a preset is chosen.
    void putExactCalibrationInForce(double pixelsPerMm, CalibrationKind kind, const QString& note,
                                    const QString& stepName, DataView& view);

    // A segmented line of `points` (pixels of the displayed picture, at least two) ended by the
    // user: one record whose length is the exact sum of its segments, rounded once for the Pixels
    // column, and whose size comes from that exact length. Drawn as a series object is (a
    // cross-hair at every point, the segments, the number beside the last point), each point
    // counted as a click, kept in the history as a step "Segmented Line".
    void segmentedLine(const std::vector<QPoint>& points, DrawingSurface& surface, DataView& view);

    // The commands of the "Measurement" menu. Each chooses its mode fully: the flags of the
    // other modes that would otherwise stay set are cleared. `showFullSizePicture` is called by
    // Single Measurement when a picture is loaded, to put a fresh copy of the full-size picture
    // on display.
    void singleMeasurement(bool load, const std::function<void()>& showFullSizePicture,
                           DataView& view);
    void seriesMeasurement(DataView& view);
    void standardMeasurement();
    void countingMeasurement(DataView& view);
    // "Auto Length": a new measurement as "Series Measurement" begins one, in which one press on
    // an object measures it.
    void autoLengthMeasurement(DataView& view);
    // "Segmented Line": a new measurement as "Series Measurement" begins one, in which each
    // object is traced by the points of one line.
    void segmentedLineMeasurement(DataView& view);
    // "Measure All": a new measurement as "Series Measurement" begins one, in which the objects
    // found are recorded at once. In Measure All already it changes nothing: the objects found
    // next (on the next picture, say) are numbered on.
    void measureAllMeasurement(DataView& view);
    // The command of `mode`'s row, whichever it is.
    void beginMode(Mode mode, const ModeStart& start) { modeRow(mode).begin(*this, start); }

Q_SIGNALS:
    void changed();

private:
    // A new measurement in `mode`: the mode's flags set, the other modes' cleared.
    void switchMode(Mode mode);
    // A new measurement in `mode` as "Series Measurement" begins one: the first replicate label,
    // the count and length read-outs shown afresh.
    void beginSeriesLike(Mode mode, DataView& view);
    // What came before can no longer be taken back.
    void newHistory() { history_.clear(); }

    // Runs `work` (a command that changes the measurement, draws on `surface` and reports to the
    // view it is handed) and keeps what it changed as one step named `name`. A command that fails
    // half way is kept with what it changed so far, and the failure is thrown on.
    using Work = std::function<void(DrawingSurface& surface, DataView& view)>;
    void keepStep(const QString& name, DrawingSurface& surface, DataView& view, const Work& work);
    // The same, with what it may change as it is `before`, and drawn in place of `replaced` (an
    // earlier step's drawing, which `work` takes off).
    void keepStep(const QString& name, DrawingSurface& surface, DataView& view, const Work& work,
                  ClickMoment before, const std::shared_ptr<DrawingChange>& replaced);
    // Takes a done step back, or does a step taken back again: one swap of what it changed and
    // what is there now.
    void swapStep(Step& step, DataView& view);
    // What the next step may change, as it is now: the click fields and the records from the
    // first one it can change on.
    ClickMoment beforeStep() const;
    ClickMoment moment(std::size_t firstRecord, std::size_t firstCounted) const;
    // Sets each click field that differs between `from` and `to` to its value in `to`, and the
    // records from to.firstRecord on to to.records.
    void apply(const ClickMoment& from, const ClickMoment& to);
    // Completes the next record, of `laenge` pixels from `start` to `end`, with its table row and
    // `detail`; its size from `sizeInMillimetres` while a calibration is in force.
    void completeRecord(QPoint start, QPoint end, RecordDetail detail, DataView& view,
                        const std::function<double()>& sizeInMillimetres);
    // Draws and records one object measured along its body, pressed at (X, Y): its midline,
    // cross-hairs at both ends, the number beside the far one, a record from end to end with
    // `detail` under `method`, counted as a click.
    void recordBody(int X, int Y, const std::vector<QPoint>& midline, RecordDetail detail,
                    RecordDetail::Method method, DrawingSurface& surface, DataView& view);
    // How a record of clicks from `start` to `end` was measured, in full-size pixels.
    RecordDetail clickDetail(QPoint start, QPoint end) const;
    // The size in millimetres of a length of `viewPixels` whole pixels of the displayed picture,
    // or of `fullSizePixels` of the scan, at the calibration in force; throws Error for a
    // calibration of 0.
    double sizeOfViewPixels(std::int32_t viewPixels) const;
    double sizeOfScanPixels(double fullSizePixels) const;
    void drawCrossHair(int X, int Y, DrawingSurface& surface) const;
    // A closed polygon through `points`, with the current pen.
    static void drawPolygon(const std::vector<QPoint>& points, DrawingSurface& surface);
    void showPress(int X, int Y, DataView& view);
    // Puts a completed record into row `number` of the table.
    void showRecord(const tanimal& r, DataView& view) const;
    void checkCalibration(DataView& view);

    History history_;
};
