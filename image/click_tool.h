#pragma once
// The tool of the click modes (Single Measurement, Series Measurement, Standard, Counting): each
// press is click processing at the pixel hit, kept in the measurement's history.

#include "image/image_tool.h"

class TForm2;

class ClickTool : public ImageTool {
public:
    explicit ClickTool(TForm2& window) : window_(window) {}
    void press(const ToolPress& press) override;

private:
    TForm2& window_;
};
