/*
 * Holds the table behind the measurement menu: for each mode its caption, shortcut key, tool,
 * status text and starting command. modeRows() hands out the whole table and modeRow() finds one
 * row by its enum value. The text functions only read the state they are given, so the line can be
 * rebuilt after any change; the begin functions act on the Measurement with what ModeStart
 * carries.
 */
#include "measurement/modes.h"

#include <QtCore/qnamespace.h>
#include <iterator>

#include "measurement/measurement.h"
#include "platform/convert.h"
#include "platform/error.h"

namespace {

// The next click of a pair: a phase of 1 starts the pair, a phase of 0 ends it.
QString pairEnd(const MeasurementState& s) {
    return s.mklick == 1 ? QStringLiteral("click its first end")
                         : QStringLiteral("click its second end");
}

// With number at 2 the text names object 3, the one still to be measured.
QString next(const MeasurementState& s) {
    return intToStr(s.number + 1);
}

QString singleText(const MeasurementState& s) {
    if (s.mklick != 1)
        return QStringLiteral("Mode: Single Measurement: the length is summed, not recorded");
    return QStringLiteral("Mode: Single Measurement: every click extends one line");
}

QString seriesText(const MeasurementState& s) {
    return QStringLiteral("Mode: Series Measurement, object ") + next(s) + QStringLiteral(": ") +
           pairEnd(s);
}

QString standardText(const MeasurementState& s) {
    // Standard can be in force with messserie off; the line then names single measurements, whose
    // first three records calibrate.
    if (!s.messserie)
        return QStringLiteral("Mode: Single Measurement, calibrating from its first 3 records");
    return QStringLiteral("Mode: Standard, 1 mm reference ") + next(s) + QStringLiteral(" of 3: ") +
           pairEnd(s);
}

QString countingText(const MeasurementState&) {
    return QStringLiteral("Mode: Counting: clicks are marked and counted");
}

QString autoLengthText(const MeasurementState& s) {
    return QStringLiteral("Mode: Auto Length, object ") + next(s) +
           QStringLiteral(": click on it to measure it along its body");
}

QString measureAllText(const MeasurementState& s) {
    return QStringLiteral("Mode: Measure All, objects from ") + next(s) +
           QStringLiteral(": Ctrl+6 finds every object; a click measures one");
}

QString segmentedLineText(const MeasurementState& s) {
    return QStringLiteral("Mode: Segmented Line, object ") + next(s) +
           QStringLiteral(": click along it; a double click or Enter ends it");
}

// The menu is built by walking these rows, so their order is its order. A row stores plain
// function pointers, so the lambdas capture nothing and get what they need through ModeStart.
const ModeRow kRows[] = {
    {Mode::Single, "Single Measurement", Qt::Key_1, ToolKind::Clicks, singleText,
     [](Measurement& m, const ModeStart& s) {
         m.singleMeasurement(s.load, s.showFullSizePicture, s.view);
     }},
    {Mode::Series, "Series Measurement", Qt::Key_2, ToolKind::Clicks, seriesText,
     [](Measurement& m, const ModeStart& s) { m.seriesMeasurement(s.view); }},
    {Mode::Standard, "Standard", Qt::Key_3, ToolKind::Clicks, standardText,
     [](Measurement& m, const ModeStart&) { m.standardMeasurement(); }},
    {Mode::Counting, "Counting", Qt::Key_4, ToolKind::Clicks, countingText,
     [](Measurement& m, const ModeStart& s) { m.countingMeasurement(s.view); }},
    {Mode::AutoLength, "Auto Length", Qt::Key_5, ToolKind::AutoLength, autoLengthText,
     [](Measurement& m, const ModeStart& s) { m.autoLengthMeasurement(s.view); }},
    {Mode::MeasureAll, "Measure All", Qt::Key_6, ToolKind::MeasureAll, measureAllText,
     [](Measurement& m, const ModeStart& s) {
         m.measureAllMeasurement(s.view);
         // Calling an empty std::function throws, so a caller that leaves findObjects out gets the
         // mode without the search.
         if (s.findObjects)
             s.findObjects();
     }},
    {Mode::SegmentedLine, "Segmented Line", Qt::Key_8, ToolKind::SegmentedLine, segmentedLineText,
     [](Measurement& m, const ModeStart& s) { m.segmentedLineMeasurement(s.view); }},
};

}  // namespace

// The span refers to a static array and stays valid while the program runs.
std::span<const ModeRow> modeRows() {
    return kRows;
}

// Throws for a mode without a row, so a new enumerator needs its row before it is looked up.
const ModeRow& modeRow(Mode mode) {
    for (const ModeRow& row : kRows) {
        if (row.mode == mode)
            return row;
    }
    throw Error(QStringLiteral("No such measurement mode"));
}
