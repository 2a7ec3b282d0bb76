#pragma once
// The tool of Auto Length: a press finds the object under it (or within 5 screen pixels beside
// it) in the full-size picture, whatever the view and zoom, and records it measured along its
// body; a press that finds none says why.

#include "image/image_tool.h"

class TForm2;

class AutoLengthTool : public ImageTool {
public:
    // How near a press must come to an object, in pixels of the screen.
    static constexpr int kReachScreenPixels = 5;

    explicit AutoLengthTool(TForm2& window) : window_(window) {}
    void press(const ToolPress& press) override;

private:
    TForm2& window_;
};
