#pragma once
// The tool of Auto Length: a press finds the object under it (or within 5 screen pixels beside
// it) in the full-size picture, whatever the view and zoom, at the sensitivity and with what
// counts as body as the window's Auto Length line says (Shift + press: at the raised sensitivity,
// once), and records it measured along its body, its outline drawn with its midline; a press
// that finds none, or finds what a record of the measurement already measured on this picture,
// records nothing and says why.

#include <QPoint>
#include <optional>

#include "image/image_tool.h"

class TForm2;
struct BodyLength;
struct BodyOptions;

class AutoLengthTool : public ImageTool {
public:
    // How near a press must come to an object, in pixels of the screen.
    static constexpr int kReachScreenPixels = 5;

    explicit AutoLengthTool(TForm2& window) : window_(window) {}
    void press(const ToolPress& press) override;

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

private:
    TForm2& window_;
};
