#include "image/tform2.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/guard.h"

TForm2* Form2 = nullptr;

TForm2::TForm2(Measurement& measurement) : measurement_(measurement) {
    setWindowTitle(QStringLiteral("Image"));
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(696, 480);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ScrollBox = new QScrollArea(this);
    ScrollBox->setWidgetResizable(false);
    ScrollBox->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ScrollBox->setFrameShape(QFrame::NoFrame);
    layout->addWidget(ScrollBox);

    Image1 = new ImageControl;
    ScrollBox->setWidget(Image1);
    connect(Image1, &ImageControl::mousePressed, this, &TForm2::Image1MouseDown);
}

void TForm2::showPicture(const QImage& image) {
    Image1->setPicture(image);
    measurement_.pictureShown();
}

void TForm2::Image1MouseDown(int X, int Y) {
    guarded([&] {
        if (dataView_)
            measurement_.click(X, Y, Image1->Canvas(), *dataView_);
    });
}
