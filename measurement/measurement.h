#pragma once
// The state of the current measurement and what the mode commands and a click on the picture do
// to it. Pure logic: it draws and reports only through DrawingSurface and DataView.
//
// Field names are the program's own; `new_` stands for the flag "new" (a C++ keyword).

#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "measurement/tanimal.h"

class DataView;
class DrawingSurface;

struct MeasurementState {
    std::int32_t mklick = 0;  // series phase, 0 or 1 between clicks
    std::int32_t number = 0;  // records completed in the current measurement
    bool messserie = false;   // series mode
    bool counting = false;    // counting mode
    std::int32_t size = 0;    // arm length of the cross-hair
    std::int32_t mousex = 0;
    std::int32_t mousey = 0;
    std::int32_t mousex_old = 0;  // previous click of the measurement, (0, 0) after a start
    std::int32_t mousey_old = 0;
    std::int32_t anzahl_klicks = 0;  // clicks since the start of the measurement
    bool new_ = false;               // the next click begins a new line
    std::int32_t laenge = 0;         // running length in pixels
    std::vector<tanimal> animals;    // records of the current measurement
    tanimal standard;                // calibration: `length` pixels make one millimetre
    bool std = false;                // a calibration is in force
    bool getstand = false;           // a calibration by reference measurements is under way
    QString replikate;               // kept for the record layout; nothing uses it

    friend bool operator==(const MeasurementState&, const MeasurementState&) = default;
};

// The part of the measurement a click can change, as it was at one moment: the fields clicks set
// (a calibration's among them) and the records from the first one the click can change on.
struct ClickMoment {
    std::int32_t mklick = 0;
    std::int32_t number = 0;
    std::int32_t mousex = 0;
    std::int32_t mousey = 0;
    std::int32_t mousex_old = 0;
    std::int32_t mousey_old = 0;
    std::int32_t anzahl_klicks = 0;
    bool new_ = false;
    std::int32_t laenge = 0;
    tanimal standard;
    bool std = false;
    bool getstand = false;
    std::size_t firstRecord = 0;   // the records before it are the same at every moment of a click
    std::vector<tanimal> records;  // animals[firstRecord..]

    // Memory held for it.
    std::size_t bytes() const;
};

// The state is public for reading (the windows show it, tests inspect it); the windows change it
// only through the operations below, which say what happened.
class Measurement : public MeasurementState {
public:
    // Begins a new measurement: one record kept, counters and the previous click reset.
    void startmeasurement();

    // A press of a mouse button at pixel (X, Y) of the displayed picture.
    void Image1MouseDown(int X, int Y, DrawingSurface& surface, DataView& view);

    // The arm length of the cross-hair (the "Cursor size" setting).
    void setCursorSize(std::int32_t armLength) { size = armLength; }
    // The next click begins a new line: no segment to the click before it.
    void beginNewLine() { new_ = true; }
    // A picture was chosen for loading from a file: the next click begins a new line and a fresh
    // series pair, whether the picture loaded or not.
    void pictureLoaded() {
        new_ = true;
        mklick = 1;
    }
    // Sizes in millimetres from now on, at `pixelsPerMm` whole pixels per millimetre.
    void putCalibrationInForce(std::int32_t pixelsPerMm) {
        standard.length = pixelsPerMm;
        std = true;
    }
    // No sizes in millimetres until a calibration is put in force again.
    void switchCalibrationOff() { std = false; }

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

    // The measurement side of the four commands of the "Measurement" menu. Each chooses its mode
    // fully: the flags of the other modes that would otherwise stay set are cleared.
    // `showFullSizePicture` is called by Single Measurement when a picture is loaded, to put a
    // fresh copy of the full-size picture on display.
    void singleMeasurement(bool load, const std::function<void()>& showFullSizePicture,
                           DataView& view);
    void seriesMeasurement(DataView& view);
    void standardMeasurement();
    void countingMeasurement(DataView& view);

private:
    enum class Mode { Single, Series, Standard, Counting };
    // A new measurement in `mode`: the mode's flags set, the other modes' cleared.
    void switchMode(Mode mode);
    ClickMoment moment(std::size_t firstRecord) const;
    // Sets each field that differs between `from` and `to` to its value in `to`, and the records
    // from to.firstRecord on to to.records.
    void apply(const ClickMoment& from, const ClickMoment& to);
    void completeRecord(int X, int Y, DataView& view);
    void checkCalibration(DataView& view);
};
