#pragma once
// The modes of the Measurement menu, one row each: how the menu offers it, which of the image
// window's tools takes the presses on the picture while it is in force, what the line under the
// picture says then, and the command that begins it. A new mode is a row here (and a tool, where
// its presses are of a new kind).

#include <QString>
#include <functional>
#include <span>

#include "measurement/mode.h"

class DataView;
class Measurement;
struct MeasurementState;

// The image window's tools: what a press on the picture does.
enum class ToolKind {
    Clicks,         // click processing: marks, lines, lengths, records
    AutoLength,     // the object under the press measured along its body
    MeasureAll,     // every object of the picture found, reviewed, then recorded at once
    SegmentedLine,  // the points of one line along an object, ended by a double click or Enter
};

// What a mode command may need besides the measurement.
struct ModeStart {
    DataView& view;
    bool load = false;  // a picture has been loaded
    // Puts a fresh copy of the full-size picture on display (Single Measurement, once loaded).
    std::function<void()> showFullSizePicture;
    // Finds every object of the picture for the user to review (Measure All).
    std::function<void()> findObjects;
};

struct ModeRow {
    Mode mode;
    const char* caption;  // the menu item
    int key;              // its shortcut with Ctrl (a Qt::Key)
    ToolKind tool;
    // "Mode: Series Measurement, object 3: click its first end", for the state it is in force in.
    QString (*text)(const MeasurementState& state);
    void (*begin)(Measurement& measurement, const ModeStart& start);
};

// Every mode in the order of the menu.
std::span<const ModeRow> modeRows();
const ModeRow& modeRow(Mode mode);
