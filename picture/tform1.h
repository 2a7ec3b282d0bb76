#pragma once
// The main window: the menu (the only way to give commands), the drawing settings (cursor colour
// and size), the scanner chooser, and the two forms of the picture: full size (Bitmap) and reduced
// to fit 1000 x 650 (bitmap_klein). Commands reach the image and data windows through Form2 and
// Form3, and the measurement through its operations. Every handler runs under the default error
// handler's guard.

#include <QImage>
#include <QMainWindow>
#include <functional>
#include <map>
#include <vector>

#include "bitmap/loaded_pixels.h"
#include "calibration/picture_resolution.h"
#include "files/measurement_export.h"
#include "files/scanner_presets.h"
#include "measurement/mode.h"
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

    // The menu follows the image window (Form2): bound once both windows exist.
    void followImageWindow();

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
    // The current measurement's objects as a CSV table, and those with an outline as an archive
    // EcoTaxa imports (vignettes cut from the scan as it was loaded).
    void exportObjects();
    void exportEcoTaxa();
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
    // "Measurement": the command of each mode, as its menu item runs it.
    void beginMode(Mode mode);
    // The Measurement menu's item of `mode`.
    QAction* modeAction(Mode mode) const { return modeActions_.at(mode); }
    void SingleMeasurement1Click();
    void Seriesmeasurment();
    void Standard1Click();
    void Counting1Click();
    void AutoLength1Click();
    // Calibrations of the scan that are no whole number, each an undo step of its own; the mode
    // in force stays. From the ruler found on the full-size picture (its ticks then drawn over
    // the picture while its calibration is in force), and from the resolution the picture's file
    // states (offered only while it states one).
    void calibrateFromRuler();
    void calibrateFromResolution();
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
    // What the picture on display states of its resolution: its file's, none for a picture from
    // the clipboard.
    PictureResolution pictureResolution;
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
    QAction* ExportObjects = nullptr;
    QAction* ExportEcoTaxa = nullptr;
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
    QAction* CalibrateFromRuler1 = nullptr;
    QAction* CalibrateFromResolution1 = nullptr;
    QMenu* WindowMenu = nullptr;
    QAction* WindowImage = nullptr;
    QAction* WindowData = nullptr;

    FileDialog OpenDialog1{FileDialog::Kind::Open};
    FileDialog SaveDialog1{FileDialog::Kind::Save};
    // The exports' own dialogs, which offer the path each chose last.
    FileDialog ExportObjectsDialog{FileDialog::Kind::Save};
    FileDialog ExportEcoTaxaDialog{FileDialog::Kind::Save};

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void createControls();
    void createMenus();
    QAction* addCommand(QMenu* menu, const QString& caption, const QKeySequence& shortcut,
                        void (TForm1::*handler)());
    QAction* addCommand(QMenu* menu, const QString& caption, const QKeySequence& shortcut,
                        const std::function<void()>& handler);
    void focusChanged(QWidget* from, QWidget* to);
    void setPenColourFromBox();
    void showZoom();
    // Full-size pixels per pixel of bitmap_klein.
    double reductionFactor() const;
    // The picture's name in the results other programs read: the file name of the picture
    // loaded from a file, "clipboard" for one from the clipboard, empty before any.
    QString shownPictureName() const { return pictureName_; }
    // Undo and redo enabled only while there is something to undo or redo; the mode and the view
    // checked as they are.
    void updateCommandStates();
    void loadPictureFile(const QString& path);
    // Shows the new Bitmap: its reduced copy on display in an image area of its full size.
    void showNewPicture();
    // The resolution of the picture about to be shown, here and in the image window.
    void setPictureResolution(const PictureResolution& resolution);
    // Why Calibrate from Resolution is not offered now; empty while it is.
    QString resolutionWithheldNow() const;

    Measurement& measurement_;
    std::map<Mode, QAction*> modeActions_;
    QString pictureName_;
    bool shown_ = false;
    QMetaObject::Connection focusWatch_;
};

extern TForm1* Form1;
