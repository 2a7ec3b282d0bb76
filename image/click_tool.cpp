/*
 * Passes a press's pixel to the measurement, with canvas and data view.
 */
#include "image/click_tool.h"

#include "image/tform2.h"

void ClickTool::press(const ToolPress& press) {
    window_.measurement().click(press.pixel.x(), press.pixel.y(), window_.Image1->Canvas(),
                                *window_.dataView());
}
