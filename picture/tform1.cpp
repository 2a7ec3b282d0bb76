#include "picture/tform1.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <optional>

#include "ausgabe/tform3.h"
#include "bitmap/bitmap_file.h"
#include "bitmap/picture_file.h"
#include "bitmap/reduction.h"
#include "files/measurement_export.h"
#include "image/tform2.h"
#include "measurement/in_force.h"
#include "measurement/measurement.h"
#include "picture/colour_box.h"
#include "platform/convert.h"
#include "platform/locale_facts.h"
#include "ui/busy_cursor.h"
#include "ui/chooser.h"
#include "ui/guard.h"
#include "ui/message_boxes.h"
#include "ui/placed_label.h"

TForm1* Form1 = nullptr;

namespace {

const QString kLoadFailed = QStringLiteral("unable to load file!");
const QString kScannerFile = QStringLiteral("scanner.txt");

// The clipboard's picture as the program keeps it: a private copy of the same size, in the
// 24-bit layout when it has one and in 32 bits otherwise.
QImage privateCopy(const QImage& image) {
    const QImage::Format format =
        image.format() == QImage::Format_RGB888 ? QImage::Format_RGB888 : QImage::Format_RGB32;
    QImage copy = image.convertToFormat(format);
    if (copy.constBits() == image.constBits())
        copy.detach();
    return copy;
}

}  // namespace

TForm1::TForm1(Measurement& measurement) : measurement_(measurement) {
    setWindowTitle(programTitle());
    setCursor(Qt::CrossCursor);
    createControls();
    createMenus();
    connect(&measurement_, &Measurement::changed, this, &TForm1::updateCommandStates);
    updateCommandStates();
    resize(751, 63 + menuBar()->sizeHint().height());
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, &TForm1::focusChanged);
}

TForm1::~TForm1() {
    // Deleting the controls moves the focus and may change the chooser's text: that must reach
    // this window while it is still whole, or not at all.
    disconnect(focusWatch_);
    delete takeCentralWidget();
}

void TForm1::createControls() {
    auto* client = new QWidget(this);
    client->setMinimumSize(751, 63);
    setCentralWidget(client);

    Label2 = placedLabel(client, QStringLiteral("Cursor colour"), 25, 9);
    ColorBox1 = new ColourBox(client);
    ColorBox1->setGeometry(25, 26, 179, 22);
    ColorBox1->selectName(QStringLiteral("clNavy"));

    Label4 = placedLabel(client, QStringLiteral("Cursor size"), 225, 9);
    Edit1 = new QLineEdit(QStringLiteral("10"), client);
    Edit1->setGeometry(225, 25, 89, 24);

    Label1 = placedLabel(client, QStringLiteral("Refernce"), 343, 9);
    Combo_scanner = new QComboBox(client);
    makeChooser(Combo_scanner);
    Combo_scanner->setGeometry(343, 25, 211, 24);
    Combo_scanner->setEditText(QStringLiteral(" "));

    setTabOrder(ColorBox1, Edit1);
    setTabOrder(Edit1, Combo_scanner);
    ColorBox1->setFocus();

    connect(Edit1, &QLineEdit::textChanged, this, &TForm1::Edit1Change);
    connect(ColorBox1, &QComboBox::currentIndexChanged, this, &TForm1::ColorBox1Change);
    connect(Combo_scanner, &QComboBox::editTextChanged, this, &TForm1::Combo_scannerChange);
}

QAction* TForm1::addCommand(QMenu* menu, const QString& caption, const QKeySequence& shortcut,
                            void (TForm1::*handler)()) {
    QAction* action = menu->addAction(caption);
    action->setShortcut(shortcut);
    // Reachable from the image and data windows too; a focused text field keeps its own keys.
    action->setShortcutContext(Qt::ApplicationShortcut);
    connect(action, &QAction::triggered, this, handler);
    return action;
}

void TForm1::createMenus() {
    Datei1 = menuBar()->addMenu(QStringLiteral("&File"));
    LoadPicture1 = addCommand(Datei1, QStringLiteral("Load Picture"),
                              QKeySequence(Qt::CTRL | Qt::Key_O), &TForm1::loadpicture);
    SavePicture1 = addCommand(Datei1, QStringLiteral("Save Picture"),
                              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), &TForm1::Savepicture);
    SaveMeasurement1 =
        addCommand(Datei1, QStringLiteral("Save Measurement"), QKeySequence(Qt::CTRL | Qt::Key_S),
                   &TForm1::SaveMeasurement1Click);
    FromClipboard1 =
        addCommand(Datei1, QStringLiteral("Load from Clipboard"),
                   QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V), &TForm1::FromClipboard1Click);
    SaveChart =
        addCommand(Datei1, QStringLiteral("Save Chart\u2026"), QKeySequence(), &TForm1::saveChart);

    EditMenu = menuBar()->addMenu(QStringLiteral("&Edit"));
    UndoClick = addCommand(EditMenu, QStringLiteral("Undo Click"),
                           QKeySequence(Qt::CTRL | Qt::Key_Z), &TForm1::undoClick);
    RedoClick = addCommand(EditMenu, QStringLiteral("Redo Click"),
                           QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), &TForm1::redoClick);
    RedoClick->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    CopyStatistics =
        addCommand(EditMenu, QStringLiteral("Copy Statistics"),
                   QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), &TForm1::copyStatistics);

    Image1 = menuBar()->addMenu(QStringLiteral("&Image"));
    FullSize1 = addCommand(Image1, QStringLiteral("Full Size"), QKeySequence(Qt::CTRL | Qt::Key_F),
                           &TForm1::Scale);
    Image1->addSeparator();
    ZoomShown1 = Image1->addAction(zoomCaption(Zoom()));
    ZoomShown1->setEnabled(false);
    connect(Image1, &QMenu::aboutToShow, this, &TForm1::showZoom);
    // Its commands chosen in the menu look at the middle of the window, not at the mouse.
    connect(Image1, &QMenu::aboutToHide, this, [] {
        if (Form2)
            Form2->ScrollBox->menuClosing();
    });
    ZoomIn1 = addCommand(Image1, QStringLiteral("Zoom In"), QKeySequence(Qt::CTRL | Qt::Key_Plus),
                         &TForm1::zoomIn);
    ZoomIn1->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    ZoomOut1 = addCommand(Image1, QStringLiteral("Zoom Out"),
                          QKeySequence(Qt::CTRL | Qt::Key_Minus), &TForm1::zoomOut);
    ActualSize1 = addCommand(Image1, QStringLiteral("Actual Size"),
                             QKeySequence(Qt::CTRL | Qt::Key_0), &TForm1::zoomActualSize);
    Fit1 = addCommand(Image1, QStringLiteral("Fit in Window"), QKeySequence(Qt::CTRL | Qt::Key_9),
                      &TForm1::zoomFit);

    Measurement1 = menuBar()->addMenu(QStringLiteral("&Measurement"));
    SingleMeasurement1 =
        addCommand(Measurement1, QStringLiteral("Single Measurement"),
                   QKeySequence(Qt::CTRL | Qt::Key_1), &TForm1::SingleMeasurement1Click);
    Series1 = addCommand(Measurement1, QStringLiteral("Series Measurement"),
                         QKeySequence(Qt::CTRL | Qt::Key_2), &TForm1::Seriesmeasurment);
    Standard1 = addCommand(Measurement1, QStringLiteral("Standard"),
                           QKeySequence(Qt::CTRL | Qt::Key_3), &TForm1::Standard1Click);
    Counting1 = addCommand(Measurement1, QStringLiteral("Counting"),
                           QKeySequence(Qt::CTRL | Qt::Key_4), &TForm1::Counting1Click);
    AutoLength1 = addCommand(Measurement1, QStringLiteral("Auto Length"),
                             QKeySequence(Qt::CTRL | Qt::Key_5), &TForm1::AutoLength1Click);
    // Checked as the measurement's flags make the mode, and the view as it is: a command that
    // changes neither leaves the checks as they were.
    auto* modes = new QActionGroup(this);
    for (QAction* mode : {SingleMeasurement1, Series1, Standard1, Counting1, AutoLength1}) {
        mode->setCheckable(true);
        modes->addAction(mode);
    }
    FullSize1->setCheckable(true);
    for (QAction* checked :
         {SingleMeasurement1, Series1, Standard1, Counting1, AutoLength1, FullSize1})
        connect(checked, &QAction::triggered, this, &TForm1::updateCommandStates);

    WindowMenu = menuBar()->addMenu(QStringLiteral("&Window"));
    WindowImage = WindowMenu->addAction(QStringLiteral("&Image"));
    connect(WindowImage, &QAction::triggered, this, &TForm1::showImageWindow);
    WindowData = WindowMenu->addAction(QStringLiteral("&Data"));
    connect(WindowData, &QAction::triggered, this, &TForm1::showDataWindow);
}

void TForm1::updateCommandStates() {
    UndoClick->setEnabled(measurement_.canUndo());
    RedoClick->setEnabled(measurement_.canRedo());
    switch (effectiveMode(measurement_)) {
        case EffectiveMode::Single:
            SingleMeasurement1->setChecked(true);
            break;
        case EffectiveMode::Series:
            Series1->setChecked(true);
            break;
        case EffectiveMode::Standard:
            Standard1->setChecked(true);
            break;
        case EffectiveMode::Counting:
            Counting1->setChecked(true);
            break;
        case EffectiveMode::AutoLength:
            AutoLength1->setChecked(true);
            break;
    }
    FullSize1->setChecked(load && Form2 && Form2->Image1->autoSize());
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    FormShow();
}

void TForm1::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        QApplication::quit();
}

void TForm1::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LocaleChange)
        setLocaleFacts(readSystemLocaleFacts());
    QMainWindow::changeEvent(event);
}

void TForm1::FormShow() {
    guarded([&] {
        Form3->memo().clear();
        Form3->memoChanged();
        move(0, 0);
        resize(1000, height());
        Form2->move(0, 135);
        Form2->resize(1000, 700);
        Form3->move(1000, 0);
        Form3->PageControl1->setTabText(0, QStringLiteral("Measurements"));
        Form3->PageControl1->setTabText(1, QStringLiteral("Scanner Information"));
        measurement_.setCursorSize(strToInt(Edit1->text()));
        setPenColourFromBox();
        measurement_.beginNewLine();
        load = false;
        Form2->show();
        Form3->show();

        struct MemoRefresh {
            ~MemoRefresh() { Form3->memoChanged(); }
        } refresh;
        const QSignalBlocker quiet(Combo_scanner);
        readScannerPresets(kScannerFile, Form3->memo(), scanners, [&](const QString& name) {
            Combo_scanner->addItem(name);
            // Adding items must not change what the chooser shows.
            Combo_scanner->setCurrentIndex(-1);
            Combo_scanner->setEditText(QStringLiteral(" "));
        });
    });
}

void TForm1::Edit1Change() {
    guarded([&] { measurement_.setCursorSize(strToInt(Edit1->text())); });
}

void TForm1::Edit1Exit() {
    Edit1Change();
}

void TForm1::setPenColourFromBox() {
    Form2->Image1->Canvas().setPenColor(ColorBox1->selectedColour());
}

void TForm1::ColorBox1Change() {
    guarded([&] { setPenColourFromBox(); });
}

void TForm1::ColorBox1Exit() {
    ColorBox1Change();
}

void TForm1::focusChanged(QWidget* from, QWidget* to) {
    // A control is left only when the focus moves to another control of this window.
    if (!from || !to || to->window() != this || from->window() != this)
        return;
    const auto isOrIn = [](QWidget* w, QWidget* control) {
        return w == control || control->isAncestorOf(w);
    };
    if (isOrIn(from, Edit1) && !isOrIn(to, Edit1))
        Edit1Exit();
    if (isOrIn(from, ColorBox1) && !isOrIn(to, ColorBox1))
        ColorBox1Exit();
}

void TForm1::Combo_scannerChange() {
    guarded([&] {
        if (const auto pixelsPerMm = presetCalibration(scanners, Combo_scanner->currentText()))
            measurement_.putCalibrationInForce(*pixelsPerMm, Combo_scanner->currentText());
        else
            measurement_.switchCalibrationOff();
    });
}

void TForm1::shrunk_bitmap() {
    bitmap_klein = stretchNearest(Bitmap, reducedSize(Bitmap.width(), Bitmap.height()));
}

void TForm1::loadpicture() {
    guarded([&] {
        if (!OpenDialog1.Execute(this))
            return;
        loadPicturePath(OpenDialog1.FileName);
    });
}

void TForm1::loadPicturePath(const QString& path) {
    guarded([&] {
        const BusyCursor busy;
        OpenDialog1.FileName = path;
        Form2->setWindowTitle(path);
        Form3->resetReplicateText();
        loadPictureFile(path);
        measurement_.pictureLoaded();
    });
}

void TForm1::loadPictureFile(const QString& path) {
    PictureFile file = readPictureFile(path);
    if (file.bitmap) {
        Bitmap = std::move(*file.bitmap);
        bitmapAsLoaded.clear();
    }
    if (!file.loaded) {
        showMessage(kLoadFailed);
        return;
    }
    try {
        showNewPicture();
        picture = path;
    } catch (const std::exception&) {
        showMessage(kLoadFailed);
    }
}

void TForm1::showNewPicture() {
    bitmap_klein = QImage();
    shrunk_bitmap();
    Form2->Image1->setAutoSize(false);
    Form2->Image1->setAreaSize(Bitmap.size());
    Form2->showPicture(bitmap_klein, reductionFactor(Bitmap.width(), Bitmap.height()));
    load = true;
}

void TForm1::FromClipboard1Click() {
    guarded([&] {
        const QClipboard* clipboard = QGuiApplication::clipboard();
        const QMimeData* data = clipboard->mimeData();
        if (!data || !data->hasImage())
            return;
        Bitmap = QImage();
        bitmapAsLoaded.clear();
        const QImage copy = privateCopy(clipboard->image());
        if (copy.isNull())
            throw Error(QStringLiteral("Cannot copy the picture on the clipboard"));
        Bitmap = copy;
        showNewPicture();
    });
}

void TForm1::Scale() {
    guarded([&] {
        if (!load)
            return;  // no picture to switch between yet
        const BusyCursor busy;
        ImageControl* control = Form2->Image1;
        // The point of the scan under the mouse is to be under it in the other view too.
        const std::optional<PictureView::Pointed> pointed = Form2->ScrollBox->pointed();
        if (control->autoSize()) {
            control->drawPictureOnto(Bitmap, &bitmapAsLoaded);
            shrunk_bitmap();
            control->setAutoSize(false);
            control->setAreaSize(bitmap_klein.size());
            Form2->showPicture(bitmap_klein, reductionFactor(Bitmap.width(), Bitmap.height()));
            if (pointed) {
                Form2->ScrollBox->scrollPixelTo(
                    reducedPixel(pointed->pixel, Bitmap.size(), bitmap_klein.size()), pointed->at);
            }
        } else {
            control->setAutoSize(true);
            Form2->showPicture(Bitmap);
            if (pointed) {
                Form2->ScrollBox->scrollPixelTo(
                    fullSizePixel(pointed->pixel, Bitmap.size(), bitmap_klein.size()), pointed->at);
            }
        }
    });
}

void TForm1::zoomIn() {
    guarded([&] { Form2->ScrollBox->zoomIn(); });
}

void TForm1::zoomOut() {
    guarded([&] { Form2->ScrollBox->zoomOut(); });
}

void TForm1::zoomActualSize() {
    guarded([&] { Form2->ScrollBox->zoomActualSize(); });
}

void TForm1::zoomFit() {
    guarded([&] { Form2->ScrollBox->zoomFit(); });
}

void TForm1::showZoom() {
    ZoomShown1->setText(zoomCaption(Form2->Image1->zoom()));
}

void TForm1::Savepicture() {
    guarded([&] {
        measurement_.pictureStamped();
        Form2->Image1->Canvas().textOut(5, 5, intToStr(measurement_.anzahl_klicks));
        if (!SaveDialog1.Execute(this))
            return;
        const BusyCursor busy;
        saveBitmapFile(SaveDialog1.FileName, Form2->Image1->picture());
    });
}

void TForm1::SaveMeasurement1Click() {
    guarded([&] {
        {
            const BusyCursor busy;
            assembleMeasurementExport(Form3->memo(), measurementFile());
            Form3->memoChanged();
        }
        if (!SaveDialog1.Execute(this))
            return;
        const BusyCursor busy;
        Form3->memo().saveToFile(SaveDialog1.FileName);
    });
}

MeasurementFileContent TForm1::measurementFile() const {
    return {dateToStr(QDate::currentDate()), OpenDialog1.FileName, measurement_.animals,
            currentLocaleFacts().decimalSeparator, Form3->memo().encoding()};
}

void TForm1::showFullSizePicture() {
    Form2->showPicture(Bitmap);
}

void TForm1::SingleMeasurement1Click() {
    guarded([&] {
        measurement_.singleMeasurement(
            load, [this] { showFullSizePicture(); }, *Form3);
    });
}

void TForm1::Seriesmeasurment() {
    guarded([&] { measurement_.seriesMeasurement(*Form3); });
}

void TForm1::Standard1Click() {
    guarded([&] { measurement_.standardMeasurement(); });
}

void TForm1::Counting1Click() {
    guarded([&] { measurement_.countingMeasurement(*Form3); });
}

void TForm1::AutoLength1Click() {
    guarded([&] { measurement_.autoLengthMeasurement(*Form3); });
}

void TForm1::saveChart() {
    guarded([&] { Form3->Statistics->saveChart(); });
}

void TForm1::copyStatistics() {
    guarded([&] { Form3->Statistics->copyStatistics(); });
}

void TForm1::undoClick() {
    guarded([&] { measurement_.undoClick(*Form3); });
}

void TForm1::redoClick() {
    guarded([&] { measurement_.redoClick(*Form3); });
}

namespace {

void bringBack(QWidget* window) {
    window->show();
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->raise();
    window->activateWindow();
}

}  // namespace

void TForm1::showImageWindow() {
    bringBack(Form2);
}

void TForm1::showDataWindow() {
    bringBack(Form3);
}
