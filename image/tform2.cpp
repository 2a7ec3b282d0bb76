#include "image/tform2.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "measurement/in_force.h"
#include "ui/guard.h"

TForm2* Form2 = nullptr;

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
        if (dataView_)
            measurement_.click(X, Y, Image1->Canvas(), *dataView_);
    });
}
