#include "image/auto_length_tool.h"

#include <QRect>
#include <cmath>
#include <vector>

#include "autolength/body_length.h"
#include "autolength/body_outline.h"
#include "autolength/body_record.h"
#include "image/auto_length_bar.h"
#include "image/tform2.h"
#include "platform/convert.h"

void AutoLengthTool::press(const ToolPress& press) {
    Measurement& measurement = window_.measurement();
    DataView& view = *window_.dataView();
    const QImage* full = window_.fullSizePicture();
    const QRect shown(QPoint(0, 0), window_.Image1->pictureSize());
    if (!full || full->isNull() || !shown.contains(press.pixel)) {
        measurement.autoLengthMissed(press.pixel.x(), press.pixel.y(),
                                     QString::fromLatin1(kNoObjectHere), view);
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
    BodyOptions options = optionsFor(press);
    BodyLength body = measureBodyLength(*full, at, options);
    if (!body.midline && body.reason == QLatin1String(kNoObjectHere) && reach > 0) {
        options.reach = reach;
        body = measureBodyLength(*full, at, options);
    }
    record(press.pixel, at, body);
}

BodyOptions AutoLengthTool::optionsFor(const ToolPress& press) const {
    BodyOptions options;
    options.asLoaded = window_.fullSizeAsLoaded();
    options.sensitivity = window_.AutoLengthLine->sensitivity();
    options.countTailAppendages = window_.AutoLengthLine->countTailAppendages();
    // Shift + press: the fainter outline, for this press only.
    if (press.modifiers.testFlag(Qt::ShiftModifier))
        options.sensitivity = kRaisedSensitivity;
    return options;
}

void AutoLengthTool::record(QPoint shown, QPoint at, const BodyLength& body) {
    Measurement& measurement = window_.measurement();
    DataView& view = *window_.dataView();
    if (!body.midline) {
        measurement.autoLengthMissed(shown.x(), shown.y(), body.reason, view);
        return;
    }
    if (const std::optional<int> earlier = earlierRecordOf(body)) {
        measurement.autoLengthMissed(shown.x(), shown.y(), alreadyMeasuredText(*earlier), view);
        return;
    }
    // Back onto the displayed picture: the pixel that shows each point of the midline and of the
    // outline.
    const std::vector<QPoint> midline = window_.shownPolyline(body.midline->points);
    const std::vector<QPoint> outline =
        body.outline.size() >= 3 ? window_.shownPolyline(body.outline) : std::vector<QPoint>{};
    measurement.autoLengthClick({shown, midline, bodyRecordDetail(body, at)}, outline,
                                body.noteTexts(), window_.Image1->Canvas(), view);
}

std::optional<int> AutoLengthTool::earlierRecordOf(const BodyLength& body) const {
    const Measurement& measurement = window_.measurement();
    if (body.outline.size() < 3)
        return std::nullopt;
    for (int i = 0; i < measurement.number && i < static_cast<int>(measurement.animals.size());
         ++i) {
        const tanimal& r = measurement.animals[static_cast<std::size_t>(i)];
        if (!r.detail || r.detail->outline.size() < 3 || window_.recordedOnAnEarlierPicture(r))
            continue;
        if (sameObject(r.detail->outline, body.outline))
            return i + 1;
    }
    return std::nullopt;
}

QString AutoLengthTool::alreadyMeasuredText(int record) {
    return QStringLiteral("already measured as object ") + intToStr(record);
}
