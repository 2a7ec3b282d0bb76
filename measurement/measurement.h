#pragma once
// The current measurement: its state, what the mode commands and a click on the picture do to
// it, and its click history. Pure logic: it draws and reports only through DrawingSurface and
// DataView.
//
// It owns its history and decides, from what happened, when a new one begins: a measurement
// begun (a mode command, a completed calibration), a picture shown or chosen, the picture
// stamped. `changed()` tells listeners after every change of its records, mode, calibration or
// history.

#include <QObject>
#include <QPoint>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "measurement/click_history.h"
#include "measurement/measurement_state.h"

class DataView;
class DrawingSurface;

// The state is public for reading (the windows show it, tests inspect it); the windows change it
// only through the operations below, which say what happened.
class Measurement : public QObject, public MeasurementState {
    Q_OBJECT

public:
    explicit Measurement(std::size_t historyBudgetBytes = ClickHistory::kDefaultBudgetBytes)
        : history_(historyBudgetBytes) {}

    // Begins a new measurement: one record kept, counters and the previous click reset.
    void startmeasurement();

    // A press of a mouse button at pixel (X, Y) of the displayed picture: click processing alone.
    void Image1MouseDown(int X, int Y, DrawingSurface& surface, DataView& view);

    // The same press, kept in the history so that it can be taken back.
    void click(int X, int Y, DrawingSurface& surface, DataView& view);

    // A press at (X, Y) in Auto Length that found an object: its midline in pixels of the
    // displayed picture, end to end, and its length in pixels of the full-size picture. Drawn and
    // recorded as a series object is (the midline, cross-hairs at both ends, the number beside
    // the far one, a record from end to end), kept in the history like a click.
    void autoLengthClick(int X, int Y, const std::vector<QPoint>& midline, double fullSizeLength,
                         DrawingSurface& surface, DataView& view);
    // A press at (X, Y) in Auto Length that found nothing: says why in the read-outs, and
    // records, draws and counts nothing.
    void autoLengthMissed(int X, int Y, const QString& reason, DataView& view);
    bool canUndo() const { return history_.canUndo(); }
    bool canRedo() const { return history_.canRedo(); }
    void undoClick(DataView& view);
    void redoClick(DataView& view);
    const ClickHistory& history() const { return history_; }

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

    // What the next click may change, as it is now.
    ClickMoment beforeClick() const;
    // The same part as it is now, after the click `before` was taken for.
    ClickMoment afterClick(const ClickMoment& before) const;
    // A click taken back: what it changed from `before` to `after` is as it was before; what it
    // left alone (a cursor size or a calibration set since) stays as it is now.
    void takeClickBack(const ClickMoment& before, const ClickMoment& after) {
        apply(after, before);
    }
    // The same click done again: what it changed is as it was after it.
    void doClickAgain(const ClickMoment& before, const ClickMoment& after) { apply(before, after); }

    // The four commands of the "Measurement" menu. Each chooses its mode fully: the flags of the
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

Q_SIGNALS:
    void changed();

private:
    enum class Mode { Single, Series, Standard, Counting, AutoLength };
    // A new measurement in `mode`: the mode's flags set, the other modes' cleared.
    void switchMode(Mode mode);
    // A new measurement in `mode` as "Series Measurement" begins one: the first replicate label,
    // the count and length read-outs shown afresh.
    void beginSeriesLike(Mode mode, DataView& view);
    // What came before can no longer be taken back.
    void newHistory() { history_.clear(); }
    ClickMoment moment(std::size_t firstRecord) const;
    // Sets each click field that differs between `from` and `to` to its value in `to`, and the
    // records from to.firstRecord on to to.records.
    void apply(const ClickMoment& from, const ClickMoment& to);
    // Completes the next record, of `laenge` pixels from `start` to `end`, with its table row; its
    // size from `sizeInMillimetres` while a calibration is in force.
    void completeRecord(QPoint start, QPoint end, DataView& view,
                        const std::function<double()>& sizeInMillimetres);
    void drawCrossHair(int X, int Y, DrawingSurface& surface) const;
    void showPress(int X, int Y, DataView& view);
    // Puts a completed record into row `number` of the table.
    void showRecord(const tanimal& r, DataView& view) const;
    void checkCalibration(DataView& view);

    ClickHistory history_;
};
