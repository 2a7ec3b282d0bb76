#pragma once
// The main window: the menu (the only way to give commands), the drawing settings (cursor colour
// and size), the scanner chooser, and the two forms of the picture: full size (Bitmap) and reduced
// to fit 1000 x 650 (bitmap_klein). Commands reach the image and data windows through Form2 and
// Form3, and the measurement through its operations. Every handler runs under the default error
// handler's guard.

#include <QImage>
#include <QMainWindow>
#include <vector>

#include "bitmap/loaded_pixels.h"
#include "files/measurement_export.h"
#include "files/scanner_presets.h"
#include "ui/file_dialogs.h"

class ColourBox;
class Measurement;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;

class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    explicit TForm1(Measurement& measurement);
    ~TForm1() override;

    // Start-up, run when the main window is first shown: arranges the three windows, takes the
    // drawing settings and reads the scanner presets.
    void FormShow();

    // Drawing settings.
    void Edit1Change();
    void Edit1Exit();
    void ColorBox1Change();
    void ColorBox1Exit();
    void Combo_scannerChange();

    // "File"
    void loadpicture();
    // What "Load Picture" does once `path` is chosen in the open dialog, which then offers it
    // next. Also the way in for a file named on the command line or dropped on a window.
    void loadPicturePath(const QString& path);
    void Savepicture();
    void SaveMeasurement1Click();
    void FromClipboard1Click();
    // The data window's histogram as a PNG or SVG file.
    void saveChart();
    // "Edit"
    void undoClick();
    void redoClick();
    // The data window's statistics on the clipboard as tab-separated text.
    void copyStatistics();
    // "Image"
    void Scale();
    void zoomIn();
    void zoomOut();
    void zoomActualSize();
    void zoomFit();
    // "Measurement"
    void SingleMeasurement1Click();
    void Seriesmeasurment();
    void Standard1Click();
    void Counting1Click();
    void AutoLength1Click();
    // "Window": shows, raises and activates the image or the data window, also after it was closed.
    void showImageWindow();
    void showDataWindow();

    // What "Save Measurement" writes now: today's date, the path last chosen in the open dialog,
    // the records, the locale's decimal separator and the encoding of the text pane.
    MeasurementFileContent measurementFile() const;

    // Makes bitmap_klein the reduced copy of Bitmap.
    void shrunk_bitmap();

    QString picture;  // path of the last picture loaded from a file
    bool load = false;
    std::vector<TScanner> scanners;
    QImage Bitmap;
    QImage bitmap_klein;
    // Bitmap's colours as loaded where "Full Size" has drawn marks into it since: what Auto
    // Length reads there.
    LoadedPixels bitmapAsLoaded;

    QLabel* Label2 = nullptr;
    ColourBox* ColorBox1 = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* Combo_scanner = nullptr;

    QMenu* Datei1 = nullptr;
    QAction* LoadPicture1 = nullptr;
    QAction* SavePicture1 = nullptr;
    QAction* SaveMeasurement1 = nullptr;
    QAction* FromClipboard1 = nullptr;
    QAction* SaveChart = nullptr;
    QMenu* EditMenu = nullptr;
    QAction* UndoClick = nullptr;
    QAction* RedoClick = nullptr;
    QAction* CopyStatistics = nullptr;
    QMenu* Image1 = nullptr;
    QAction* FullSize1 = nullptr;
    QAction* ZoomShown1 = nullptr;  // the image window's zoom, "Zoom 400 %"
    QAction* ZoomIn1 = nullptr;
    QAction* ZoomOut1 = nullptr;
    QAction* ActualSize1 = nullptr;
    QAction* Fit1 = nullptr;
    QMenu* Measurement1 = nullptr;
    QAction* SingleMeasurement1 = nullptr;
    QAction* Series1 = nullptr;
    QAction* Standard1 = nullptr;
    QAction* Counting1 = nullptr;
    QAction* AutoLength1 = nullptr;
    QMenu* WindowMenu = nullptr;
    QAction* WindowImage = nullptr;
    QAction* WindowData = nullptr;

    FileDialog OpenDialog1{FileDialog::Kind::Open};
    FileDialog SaveDialog1{FileDialog::Kind::Save};

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void createControls();
    void createMenus();
    QAction* addCommand(QMenu* menu, const QString& caption, const QKeySequence& shortcut,
                        void (TForm1::*handler)());
    void focusChanged(QWidget* from, QWidget* to);
    void setPenColourFromBox();
    void showFullSizePicture();
    void showZoom();
    // Undo and redo enabled only while there is something to undo or redo; the mode and the view
    // checked as they are.
    void updateCommandStates();
    void loadPictureFile(const QString& path);
    // Shows the new Bitmap: its reduced copy on display in an image area of its full size.
    void showNewPicture();

    Measurement& measurement_;
    bool shown_ = false;
    QMetaObject::Connection focusWatch_;
};

extern TForm1* Form1;
