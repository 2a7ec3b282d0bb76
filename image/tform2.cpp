#include "image/tform2.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <vector>

#include "autolength/body_length.h"
#include "bitmap/reduction.h"
#include "measurement/in_force.h"
#include "ui/guard.h"

TForm2* Form2 = nullptr;

namespace {

// How near a press must come to an object in Auto Length, in pixels of the screen.
constexpr int kAutoLengthReachScreenPixels = 5;

}  // namespace

TForm2::TForm2(Measurement& measurement) : measurement_(measurement) {
    setWindowTitle(QStringLiteral("Image"));
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(696, 480);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Image1 = new ImageControl;
    ScrollBox = new PictureView(Image1, this);
    ScrollBox->setWidgetResizable(false);
    ScrollBox->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ScrollBox->setFrameShape(QFrame::NoFrame);
    layout->addWidget(ScrollBox);

    connect(Image1, &ImageControl::mousePressed, this, &TForm2::Image1MouseDown);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::StyledPanel);
    auto* lineLayout = new QHBoxLayout(line);
    lineLayout->setContentsMargins(6, 2, 6, 2);
    lineLayout->setSpacing(24);
    ModeReadout = new QLabel(line);
    CalibrationReadout = new QLabel(line);
    for (QLabel* readout : {ModeReadout, CalibrationReadout}) {
        readout->setTextInteractionFlags(Qt::TextSelectableByMouse);
        lineLayout->addWidget(readout);
    }
    lineLayout->addStretch(1);
    layout->addWidget(line);
    connect(&measurement_, &Measurement::changed, this, &TForm2::showWhatIsInForce);
    showWhatIsInForce();
}

void TForm2::showWhatIsInForce() {
    ModeReadout->setText(modeText(measurement_));
    CalibrationReadout->setText(calibrationText(measurement_));
}

void TForm2::showPicture(const QImage& image, double scale) {
    Image1->setPicture(image);
    measurement_.pictureShown(scale);
}

void TForm2::Image1MouseDown(int X, int Y) {
    guarded([&] {
        if (!dataView_)
            return;
        if (measurement_.autoLength)
            measureBodyAt(X, Y);
        else
            measurement_.click(X, Y, Image1->Canvas(), *dataView_);
    });
}

void TForm2::measureBodyAt(int X, int Y) {
    const QSize shown = Image1->pictureSize();
    const QRect picture(QPoint(0, 0), shown);
    if (!fullSize_ || fullSize_->isNull() || !picture.contains(X, Y)) {
        measurement_.autoLengthMissed(X, Y, QString::fromLatin1(kNoObjectHere), *dataView_);
        return;
    }
    // The displayed picture is the full-size one or its reduced copy: a pixel of it stands for
    // the full-size pixel the reduction took it from, and 5 pixels of the screen for as many of
    // the full-size picture as they cover at the zoom and the reduction.
    const QSize full = fullSize_->size();
    const QPoint press = fullSizePixel(QPoint(X, Y), full, shown);
    const int reachShown = Image1->zoom().pictureLength(kAutoLengthReachScreenPixels);
    const int reach = static_cast<int>(
        std::ceil(static_cast<double>(reachShown) * full.width() / std::max(1, shown.width())));
    BodyOptions options;
    options.reach = reach;
    options.asLoaded = fullSizeAsLoaded_;
    const BodyLength body = measureBodyLength(*fullSize_, press, options);
    if (!body.midline) {
        measurement_.autoLengthMissed(X, Y, body.reason, *dataView_);
        return;
    }
    // Back onto the displayed picture: the pixel that shows each point of the midline.
    std::vector<QPoint> midline;
    for (const QPointF& p : body.midline->points) {
        const QPoint at = reducedPixel(p.toPoint(), full, shown);
        if (midline.empty() || midline.back() != at)
            midline.push_back(at);
    }
    if (midline.size() == 1)
        midline.push_back(midline.front());
    measurement_.autoLengthClick(X, Y, midline, body.midline->length, Image1->Canvas(), *dataView_);
}
