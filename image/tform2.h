#pragma once
// The image window: the picture in a scrollable, zoomable view. A press of any mouse button on the
// picture runs click processing on the measurement the window is given, at the pixel drawn under
// the mouse, which draws on the displayed picture and reports to the data window; the click
// history keeps it, to be taken back. Presses that move the picture (see PictureView) are none.

#include <QWidget>

#include "image/image_control.h"
#include "image/picture_view.h"
#include "measurement/click_history.h"
#include "measurement/measurement.h"

class DataView;

class TForm2 : public QWidget {
    Q_OBJECT

public:
    TForm2(Measurement& measurement, ClickHistory& history);

    // The data window the measurement reports to; bound once both windows exist.
    void setDataView(DataView* view) { dataView_ = view; }

    // Puts a copy of `image` on display at 100 % with a new drawing surface (black pen), and
    // starts a new click history. The image area follows the picture's size only while auto-size
    // is on.
    void showPicture(const QImage& image);

    void Image1MouseDown(int X, int Y);

    PictureView* ScrollBox = nullptr;
    ImageControl* Image1 = nullptr;

private:
    Measurement& measurement_;
    ClickHistory& history_;
    DataView* dataView_ = nullptr;
};

extern TForm2* Form2;
