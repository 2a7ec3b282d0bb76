#include "image/auto_length_tool.h"

#include <QRect>
#include <cmath>
#include <vector>

#include "autolength/body_length.h"
#include "image/tform2.h"
#include "measurement/record_detail.h"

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
    const BodyLength body = measureBodyLength(*full, at, reach);
    if (!body.midline) {
        measurement.autoLengthMissed(X, Y, body.reason, view);
        return;
    }
    // Back onto the displayed picture: the pixel that shows each point of the midline.
    std::vector<QPoint> midline;
    for (const QPointF& p : body.midline->points) {
        const QPoint pixel = window_.shownPixelOf(p.toPoint());
        if (midline.empty() || midline.back() != pixel)
            midline.push_back(pixel);
    }
    if (midline.size() == 1)
        midline.push_back(midline.front());
    RecordDetail detail;
    detail.path = body.midline->points;
    detail.press = QPointF(at);
    detail.length = body.midline->length;
    measurement.autoLengthClick(X, Y, midline, std::move(detail), window_.Image1->Canvas(), view);
}
