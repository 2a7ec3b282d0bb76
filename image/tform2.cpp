#include "image/tform2.h"

#include <QVBoxLayout>

#include "ui/guard.h"

TForm2* Form2 = nullptr;

TForm2::TForm2(Measurement& measurement, ClickHistory& history)
    : measurement_(measurement), history_(history) {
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
}

void TForm2::showPicture(const QImage& image) {
    history_.clear();
    Image1->setPicture(image);
}

void TForm2::Image1MouseDown(int X, int Y) {
    guarded([&] {
        if (dataView_)
            history_.click(measurement_, X, Y, Image1->Canvas(), *dataView_);
    });
}
