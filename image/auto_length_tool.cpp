#include "image/auto_length_tool.h"

#include <QRect>
#include <cmath>
#include <vector>

#include "autolength/body_length.h"
#include "autolength/body_record.h"
#include "image/tform2.h"

void AutoLengthTool::press(const ToolPress& press) {
    Measurement& measurement = window_.measurement();
    DataView& view = *window_.dataView();
    const int X = press.pixel.x();
    const int Y = press.pixel.y();
    const QImage* full = window_.fullSizePicture();
    const QRect shown(QPoint(0, 0), window_.Image1->pictureSize());
    if (!full || full->isNull() || !shown.contains(press.pixel)) {
        measurement.autoLengthMissed(X, Y, QString::fromLatin1(kNoObjectHere), view);
        return;
    }
    // The displayed picture is the full-size one or its reduced copy: a pixel of it stands for the
    // full-size pixel the reduction took it from, and 5 pixels of the screen for as many of the
    // full-size picture as they cover at the zoom and the display's scale.
    const QPoint at = window_.fullSizePixelOf(press.pixel);
    const int reachShown = window_.Image1->zoom().pictureLength(kReachScreenPixels);
    const int reach = static_cast<int>(std::ceil(reachShown * window_.displayScale()));
    // A press on an object measures it as Measure All's press there does (no reach: the window
    // read around it is the same); only a press beside one reaches out to it.
    BodyOptions options;
    options.asLoaded = window_.fullSizeAsLoaded();
    BodyLength body = measureBodyLength(*full, at, options);
    if (!body.midline && body.reason == QLatin1String(kNoObjectHere) && reach > 0) {
        options.reach = reach;
        body = measureBodyLength(*full, at, options);
    }
    if (!body.midline) {
        measurement.autoLengthMissed(X, Y, body.reason, view);
        return;
    }
    // Back onto the displayed picture: the pixel that shows each point of the midline.
    const std::vector<QPoint> midline = window_.shownPolyline(body.midline->points);
    measurement.autoLengthClick(X, Y, midline, bodyRecordDetail(body, at), window_.Image1->Canvas(),
                                view);
}
