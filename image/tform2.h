#pragma once
// The image window: the picture in a scrollable, zoomable view. A press of any mouse button on the
// picture runs click processing on the measurement the window is given, at the pixel drawn under
// the mouse, which draws on the displayed picture and reports to the data window; the click
// history keeps it, to be taken back. Presses that move the picture (see PictureView) are none.

#include <QWidget>

#include "image/image_control.h"
#include "image/picture_view.h"
#include "measurement/measurement.h"

class DataView;
class QLabel;

class TForm2 : public QWidget {
    Q_OBJECT

public:
    explicit TForm2(Measurement& measurement);

    // The data window the measurement reports to; bound once both windows exist.
    void setDataView(DataView* view) { dataView_ = view; }

    // Puts a copy of `image` on display with a new drawing surface (black pen); the measurement
    // is told, with the picture's scale (full-size pixels per pixel of `image`), as what was
    // drawn before is not on it. The image area follows the picture's size only while auto-size
    // is on.
    void showPicture(const QImage& image, double scale = 1);

    // The full-size picture the main window keeps: where Auto Length finds the object under a
    // press, whatever view is displayed, reading its colours as loaded where marks were drawn
    // into it since. Bound once both windows exist.
    void setFullSizePicture(const QImage* picture, const LoadedPixels* asLoaded = nullptr) {
        fullSize_ = picture;
        fullSizeAsLoaded_ = asLoaded;
    }

    // A press at pixel (X, Y) of the displayed picture: click processing, or in Auto Length the
    // object under it measured along its body.
    void Image1MouseDown(int X, int Y);

    PictureView* ScrollBox = nullptr;
    ImageControl* Image1 = nullptr;
    // Below the picture: the mode the next click is processed in, and the calibration in force.
    QLabel* ModeReadout = nullptr;
    QLabel* CalibrationReadout = nullptr;

private:
    void showWhatIsInForce();
    void measureBodyAt(int X, int Y);

    Measurement& measurement_;
    DataView* dataView_ = nullptr;
    const QImage* fullSize_ = nullptr;
    const LoadedPixels* fullSizeAsLoaded_ = nullptr;
};

extern TForm2* Form2;
