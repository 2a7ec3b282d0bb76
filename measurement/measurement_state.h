#pragma once
// The fields of the current measurement, as plain values: those a click sets (and a click taken
// back restores), the rest of the state, and one moment of the first kind with the records a click
// can change. Field names are the program's own; `new_` stands for the flag "new" (a C++ keyword).

#include <QPointF>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <vector>

#include "measurement/mode.h"
#include "measurement/tanimal.h"

// Where the calibration in force came from.
enum class CalibrationKind {
    Measured,    // Standard: three references of 1 mm clicked
    Preset,      // a scanner preset
    Ruler,       // the ticks of a ruler found on the scan
    Resolution,  // the resolution the picture file states
};

// Every field a click can set, a calibration's among them. Undo restores these and nothing else,
// so a field a click sets belongs here and in fields(); the check below the struct fails to
// compile when the two lists disagree.
struct ClickFields {
    std::int32_t mklick = 0;  // series phase, 0 or 1 between clicks
    std::int32_t number = 0;  // records completed in the current measurement
    std::int32_t mousex = 0;
    std::int32_t mousey = 0;
    std::int32_t mousex_old = 0;  // previous click of the measurement, (0, 0) after a start
    std::int32_t mousey_old = 0;
    std::int32_t anzahl_klicks = 0;  // clicks since the start of the measurement
    bool new_ = false;               // the next click begins a new line
    std::int32_t laenge = 0;         // running length in pixels
    double exactLength = 0;          // the same length exactly, as the segments' true lengths
    tanimal standard;                // calibration: `length` pixels make one millimetre
    bool std = false;                // a calibration is in force
    bool getstand = false;           // a calibration by reference measurements is under way
    // The calibration's scale: full-size pixels per pixel of the picture it was made on (1 for a
    // scanner preset, which is a property of the scan), where it came from, and the preset it
    // came from, if one.
    double standardScale = 1;
    CalibrationKind standardKind = CalibrationKind::Measured;
    QString standardPreset;
    // A calibration that is no whole number (from a ruler or the picture's resolution): pixels of
    // the scan per millimetre, exactly, and what it was read from ("from the ruler (190 ticks,
    // ± 0.02 %)"); 0 and empty while `standard.length` is the calibration.
    double standardExact = 0;
    QString standardNote;
    // The mean length of a Standard's references before it was rounded to `standard.length`, in
    // pixels of the picture they were measured on; 0 for other calibrations.
    double referenceMean = 0;

private:
    template <typename Self>
    static auto tieFields(Self& s) {
        return std::tie(s.mklick, s.number, s.mousex, s.mousey, s.mousex_old, s.mousey_old,
                        s.anzahl_klicks, s.new_, s.laenge, s.exactLength, s.standard, s.std,
                        s.getstand, s.standardScale, s.standardKind, s.standardPreset,
                        s.standardExact, s.standardNote, s.referenceMean);
    }

public:
    auto fields() { return tieFields(*this); }
    auto fields() const { return tieFields(*this); }

    friend bool operator==(const ClickFields&, const ClickFields&) = default;
};

namespace click_fields_check {
// Converts to anything: counts how many initialisers an aggregate takes, one per field.
struct AnyField {
    template <typename T>
    operator T() const;
};
template <typename T, typename... Given>
consteval std::size_t fieldCount() {
    if constexpr (requires { T{Given{}..., AnyField{}}; })
        return fieldCount<T, Given..., AnyField>();
    else
        return sizeof...(Given);
}
static_assert(std::tuple_size_v<decltype(ClickFields{}.fields())> == fieldCount<ClickFields>(),
              "ClickFields::fields() must list every field of ClickFields");
}  // namespace click_fields_check

// A click counted in Counting: where (in pixels of the full-size picture) and under which
// replicate label. It makes no record; the objects export lists it.
struct CountedClick {
    QPointF at;
    QString rep;

    friend bool operator==(const CountedClick&, const CountedClick&) = default;
};

struct MeasurementState : ClickFields {
    bool messserie = false;  // series mode
    bool counting = false;   // counting mode
    // The mode the last mode command chose. Click processing goes by the flags above; the modes
    // it does not know (Auto Length) by this.
    Mode chosenMode = Mode::Single;
    std::int32_t size = 0;  // arm length of the cross-hair
    // Full-size pixels per pixel of the displayed picture: 1 for a copy of the full-size picture,
    // the reduction factor for a copy of the reduced one.
    double displayScale = 1;
    std::vector<tanimal> animals;       // records of the current measurement
    std::vector<CountedClick> counted;  // clicks counted in the current measurement
    QString replikate;                  // kept for the record layout; nothing uses it

    friend bool operator==(const MeasurementState&, const MeasurementState&) = default;
};

// What a click can change, as it was at one moment: the click fields and the records from the
// first one the click can change on.
struct ClickMoment {
    ClickFields fields;
    std::size_t firstRecord = 0;   // the records before it are the same at every moment of a click
    std::vector<tanimal> records;  // animals[firstRecord..]
    std::size_t firstCounted = 0;  // likewise for the clicks counted
    std::vector<CountedClick> counts;  // counted[firstCounted..]

    // Memory held for it.
    std::size_t bytes() const;
};
