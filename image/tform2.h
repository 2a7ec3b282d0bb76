#pragma once
// The image window: the picture in a scrollable, zoomable view, and below it a line that says what
// is in force. A press of any mouse button on the picture goes, at the pixel drawn under the
// mouse, to the window's one current tool: the tool of the mode in force (modes.h names it), which
// measures on the measurement the window is given, draws on the displayed picture and reports to
// the data window. Presses that move the picture (see PictureView) are none.
//
// The main window tells it which picture to show and how to zoom through the commands below; it
// answers with zoomChanged() and pictureShown(), which the main window's menu follows.

#include <QWidget>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "calibration/picture_resolution.h"
#include "image/image_control.h"
#include "image/image_tool.h"
#include "image/picture_annotation.h"
#include "image/picture_view.h"
#include "measurement/measurement.h"

class AutoLengthBar;
class AutoLengthTool;
class DataView;
class MeasureAllBar;
class MeasureAllTool;
class QLabel;

class TForm2 : public QWidget {
    Q_OBJECT

public:
    explicit TForm2(Measurement& measurement);
    ~TForm2() override;

    // The data window the measurement reports to; bound once both windows exist.
    void setDataView(DataView* view) { dataView_ = view; }
    // The full-size picture the main window keeps (its `Bitmap`, which it replaces on a load):
    // where Auto Length finds the object under a press, and what the views of the picture are
    // views of; and its colours as loaded where marks were drawn into it since, which Auto Length
    // reads there. Bound once both windows exist.
    void setFullSizePicture(const QImage* picture, const LoadedPixels* asLoaded = nullptr) {
        fullSize_ = picture;
        fullSizeAsLoaded_ = asLoaded;
    }
    // What the picture on display states of its resolution, told by the main window with each
    // new picture: what a scanner preset's whole number is weighed against.
    void setPictureResolution(const PictureResolution& resolution) { resolution_ = resolution; }

    // Puts a copy of `image` on display at 100 % with a new drawing surface (black pen); the
    // measurement is told, with the picture's scale (full-size pixels per pixel of `image`), as
    // what was drawn before is not on it. The image area follows the picture's size only while
    // auto-size is on.
    void showPicture(const QImage& image, double scale = 1);

    // The views of the picture, as the main window's commands show them. A new picture: `reduced`,
    // its reduced copy at `scale`, in an image area of the full-size picture's size. The full-size
    // view (auto-size on) and the reduced view (auto-size off, the area the reduced copy's size);
    // both keep the point of the scan under the mouse where it is, as far as the view can scroll.
    void showNewPicture(const QImage& reduced, QSize fullSize, double scale);
    void showFullSizeView(const QImage& fullSize);
    void showReducedView(const QImage& reduced, double scale);
    // A copy of the full-size picture on display, the view state and the image area left as they
    // are (Single Measurement).
    void showFullSizeCopy(const QImage& fullSize);
    // Auto-size on: the full-size picture, not its reduced copy, is what the view state says.
    bool fullSizeView() const { return Image1->autoSize(); }

    // The displayed picture, whole (for saving), drawn onto `target` (Full Size's way back), or
    // stamped with `text` at its top-left corner (5, 5) on an opaque white box.
    const QImage& displayedPicture() const { return Image1->picture(); }
    void drawPictureOnto(QImage& target, LoadedPixels* asLoaded = nullptr) {
        Image1->drawPictureOnto(target, asLoaded);
    }
    void stamp(const QString& text);
    // The pen of the displayed picture's drawing surface.
    void setPenColour(const QColor& colour);

    // The zoom commands (see PictureView) and what the zoom is, in words: "Zoom 400 %", and where
    // the reduced view is zoomed in past 100 %, that it shows the reduced pixels enlarged.
    void zoomIn() { ScrollBox->zoomIn(); }
    void zoomOut() { ScrollBox->zoomOut(); }
    void zoomActualSize() { ScrollBox->zoomActualSize(); }
    void zoomFit() { ScrollBox->zoomFit(); }
    Zoom zoom() const { return Image1->zoom(); }
    QString zoomText() const;
    // A menu is closing to carry out a command: that command does not take the mouse's place.
    void menuClosing() { ScrollBox->menuClosing(); }

    // A press at pixel (X, Y) of the displayed picture, as a press of the left button there,
    // recorded before it returns (a press the tool measures on a worker thread is waited for).
    void Image1MouseDown(int X, int Y);
    // A press of any button: it goes to the current tool.
    void pressed(const ToolPress& press);

    // What the tools work with.
    Measurement& measurement() { return measurement_; }
    DataView* dataView() const { return dataView_; }
    const QImage* fullSizePicture() const { return fullSize_; }
    const LoadedPixels* fullSizeAsLoaded() const { return fullSizeAsLoaded_; }
    // Full-size pixels per pixel of the displayed picture, as it was shown.
    double displayScale() const { return measurement_.displayScale; }
    // The pixel of the full-size picture that pixel `shown` of the displayed picture stands for,
    // and back: the one that shows `full`.
    QPoint fullSizePixelOf(QPoint shown) const;
    QPoint shownPixelOf(QPoint full) const;
    // A polyline of the full-size picture on the displayed one: the pixel that shows each point,
    // repeats dropped, two points at least.
    std::vector<QPoint> shownPolyline(const std::vector<QPointF>& full) const;
    // The tool presses go to now, and the tool of each kind of press.
    ImageTool* currentTool() const { return tool_; }
    ImageTool* tool(ToolKind kind) const { return tools_.at(kind).get(); }
    // Makes `tool` the one that takes presses of `kind` from now on (the window's own at start).
    void installTool(ToolKind kind, std::unique_ptr<ImageTool> tool);
    // Repaints what the current tool draws over the picture in `pictureRect` (picture pixels).
    void updateOverlay(const QRect& pictureRect);
    // The picture is about to be replaced or written to: the current tool lets go of it.
    void pictureWillChange();

    // Auto Length's tool, and whether a press of it (or of Measure All's press outside a review) is
    // still being measured or waits; waits until all of them are recorded.
    AutoLengthTool* autoLengthTool() const;
    bool measuringPresses() const;
    void waitForPresses();

    // Measure All's command: every object of the full-size picture found for review.
    void findObjects();
    MeasureAllTool* measureAllTool() const;

    // Whether `record` was completed on a picture shown before the one on display (a measurement
    // may go on over several pictures): what it measured lies on another picture.
    bool recordedOnAnEarlierPicture(const tanimal& record) const;

    // Lines read off the full-size picture, shown over it in every view and zoom while they
    // stand, until another annotation replaces them or clearAnnotation() (the picture replaced).
    void annotate(PictureAnnotation annotation);
    void clearAnnotation();
    const PictureAnnotation* annotation() const { return annotation_ ? &*annotation_ : nullptr; }
    bool annotationShown() const { return annotationShown_; }

    // A word on what a command did, on the line under the picture ("No ruler found"), with
    // `detail` as its tooltip, until the measurement changes or a picture is shown.
    void showNotice(const QString& text, const QString& detail = {});

    PictureView* ScrollBox = nullptr;
    ImageControl* Image1 = nullptr;
    // Below the picture: the mode the next click is processed in, the calibration in force and
    // the zoom.
    QLabel* ModeReadout = nullptr;
    // Under the mode's read-out while Auto Length is the mode: its sensitivity and what counts
    // as body.
    AutoLengthBar* AutoLengthLine = nullptr;
    QLabel* CalibrationReadout = nullptr;
    QLabel* ZoomReadout = nullptr;
    // A second line, shown only while it has something to say: the last command's notice, and
    // the warning where the calibration in force rounds the scale it stands for.
    QWidget* NoticeLine = nullptr;
    QLabel* NoticeReadout = nullptr;
    QLabel* RoundingReadout = nullptr;
    // Below that line while Measure All is the mode: its sizes, the review's read-out, Accept.
    MeasureAllBar* MeasureAllLine = nullptr;

Q_SIGNALS:
    void zoomChanged();
    // A picture was put on display (a new one, the other view, Single Measurement's copy).
    void pictureShown();

private:
    void showWhatIsInForce();
    void showZoom();
    // The second line shown while one of its labels has a text.
    void showNoticeLine();
    // Whether the annotation stands now; repaints it where that changed.
    void followAnnotation();
    // Repaints the pixels of the displayed picture the annotation covers.
    void repaintAnnotation();
    // Displayed pixels per full-size pixel, across and down.
    QSizeF shownPerFull() const;
    // The tool of the mode in force becomes the current one.
    void followMode();
    // Shows a view of the picture by `show`, and scrolls so that the point of the scan that was
    // under the mouse is under it again.
    void keepingThePointLookedAt(const std::function<void()>& show);

    Measurement& measurement_;
    DataView* dataView_ = nullptr;
    const QImage* fullSize_ = nullptr;
    PictureResolution resolution_;
    std::optional<PictureAnnotation> annotation_;
    bool annotationShown_ = false;
    std::map<ToolKind, std::unique_ptr<ImageTool>> tools_;
    ImageTool* tool_ = nullptr;
    const LoadedPixels* fullSizeAsLoaded_ = nullptr;
    // What the records there were when the picture on display was put there measured.
    std::vector<std::shared_ptr<const RecordDetail>> earlierPictures_;
};

extern TForm2* Form2;
