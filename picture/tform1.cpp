/*
 * Runs the main window: builds its controls and menus, holds the full-size picture with its
 * reduced copy, and passes commands on to the measurement, the image window Form2 and the data
 * window Form3. A new picture takes much the same path from a file or the clipboard: Form2 is
 * told, Bitmap is replaced, the resolution stored, the reduced copy made and shown.
 * updateCommandStates() then derives the names, checks and greying of the menu items from the
 * current state. Form2 and Form3 must exist before this window is first shown, because FormShow()
 * uses both.
 */
#include "picture/tform1.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <cmath>
#include <optional>

#include "ausgabe/tform3.h"
#include "bitmap/bitmap_file.h"
#include "bitmap/picture_file.h"
#include "bitmap/reduction.h"
#include "bitmap/vignette.h"
#include "files/ecotaxa_archive.h"
#include "files/measurement_export.h"
#include "files/objects_table.h"
#include "files/record_rows.h"
#include "image/tform2.h"
#include "measurement/calibration_words.h"
#include "measurement/in_force.h"
#include "measurement/measurement.h"
#include "measurement/modes.h"
#include "picture/colour_box.h"
#include "platform/convert.h"
#include "platform/locale_facts.h"
#include "platform/program_version.h"
#include "ruler/ruler_finder.h"
#include "ui/busy_cursor.h"
#include "ui/chooser.h"
#include "ui/guard.h"
#include "ui/message_boxes.h"
#include "ui/placed_label.h"

TForm1* Form1 = nullptr;

namespace {

const QString kLoadFailed = QStringLiteral("unable to load file!");
const QString kScannerFile = QStringLiteral("scanner.txt");
// The ticks a ruler was read from, over the picture: a colour neither paper nor ink is.
const QColor kRulerTicks(255, 96, 0);

// The clipboard's picture as the program keeps it: a private copy of the same size, in the
// 24-bit layout when it has one and in 32 bits otherwise.
QImage privateCopy(const QImage& image) {
    // Only an RGB888 picture keeps its layout; one with an alpha channel, for example, becomes
    // RGB32.
    const QImage::Format format =
        image.format() == QImage::Format_RGB888 ? QImage::Format_RGB888 : QImage::Format_RGB32;
    QImage copy = image.convertToFormat(format);
    // Converting to the format an image already has gives a copy that shares its pixels; detaching
    // makes them our own, so drawing here cannot touch the source.
    if (copy.constBits() == image.constBits())
        copy.detach();
    return copy;
}

}  // namespace

// The order matters: updateCommandStates() needs the menu items, the height needs the filled menu
// bar, and the focus is watched once the controls it is compared with exist.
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
    // takeCentralWidget() gives up the window's ownership, so the client has to be deleted here.
    // Left to the base class destructor, the controls would go after the TForm1 part of the
    // object.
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

    // Connected after the starting values are set, so setting them calls no handler. FormShow()
    // passes the cursor size and the colour on later, when the other windows are there.
    connect(Edit1, &QLineEdit::textChanged, this, &TForm1::Edit1Change);
    connect(ColorBox1, &QComboBox::currentIndexChanged, this, &TForm1::ColorBox1Change);
    connect(Combo_scanner, &QComboBox::editTextChanged, this, &TForm1::Combo_scannerChange);
}

// Binds the member function to this window and leaves the rest to the other overload, so that
// actions are made in one place.
QAction* TForm1::addCommand(QMenu* menu, const QString& caption, const QKeySequence& shortcut,
                            void (TForm1::*handler)()) {
    return addCommand(menu, caption, shortcut, [this, handler] { (this->*handler)(); });
}

QAction* TForm1::addCommand(QMenu* menu, const QString& caption, const QKeySequence& shortcut,
                            const std::function<void()>& handler) {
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
    ExportObjects = addCommand(Datei1, QStringLiteral("Export Objects\u2026"), QKeySequence(),
                               &TForm1::exportObjects);
    ExportEcoTaxa = addCommand(Datei1, QStringLiteral("Export for EcoTaxa\u2026"), QKeySequence(),
                               &TForm1::exportEcoTaxa);

    EditMenu = menuBar()->addMenu(QStringLiteral("&Edit"));
    UndoClick = addCommand(EditMenu, QStringLiteral("Undo Click"),
                           QKeySequence(Qt::CTRL | Qt::Key_Z), &TForm1::undoClick);
    RedoClick = addCommand(EditMenu, QStringLiteral("Redo Click"),
                           QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), &TForm1::redoClick);
    // setShortcuts() replaces the whole list, so the key given above is repeated here beside the
    // second one.
    RedoClick->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    CopyStatistics =
        addCommand(EditMenu, QStringLiteral("Copy Statistics"),
                   QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), &TForm1::copyStatistics);

    Image1 = menuBar()->addMenu(QStringLiteral("&Image"));
    FullSize1 = addCommand(Image1, QStringLiteral("Full Size"), QKeySequence(Qt::CTRL | Qt::Key_F),
                           &TForm1::Scale);
    Image1->addSeparator();
    // A disabled item that serves as a label; showZoom() renews its text when the menu opens and
    // when the zoom changes.
    ZoomShown1 = Image1->addAction(zoomCaption(Zoom()));
    ZoomShown1->setEnabled(false);
    connect(Image1, &QMenu::aboutToShow, this, &TForm1::showZoom);
    // Its commands chosen in the menu look at the middle of the window, not at the mouse.
    connect(Image1, &QMenu::aboutToHide, this, [] {
        if (Form2)
            Form2->menuClosing();
    });
    ZoomIn1 = addCommand(Image1, QStringLiteral("Zoom In"), QKeySequence(Qt::CTRL | Qt::Key_Plus),
                         &TForm1::zoomIn);
    // On many keyboards plus is Shift with the equals key, so Ctrl with the bare key zooms in as
    // well.
    ZoomIn1->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    ZoomOut1 = addCommand(Image1, QStringLiteral("Zoom Out"),
                          QKeySequence(Qt::CTRL | Qt::Key_Minus), &TForm1::zoomOut);
    ActualSize1 = addCommand(Image1, QStringLiteral("Actual Size"),
                             QKeySequence(Qt::CTRL | Qt::Key_0), &TForm1::zoomActualSize);
    Fit1 = addCommand(Image1, QStringLiteral("Fit in Window"), QKeySequence(Qt::CTRL | Qt::Key_9),
                      &TForm1::zoomFit);

    Measurement1 = menuBar()->addMenu(QStringLiteral("&Measurement"));
    // One item per mode, checked as the measurement's flags make the mode: a command that changes
    // neither the mode nor the view leaves the checks as they were.
    auto* modes = new QActionGroup(this);
    // The handler gets a copy of the row's mode, as the loop variable is gone by the time it runs.
    for (const ModeRow& row : modeRows()) {
        QAction* action =
            addCommand(Measurement1, QString::fromLatin1(row.caption),
                       QKeySequence(Qt::CTRL | Qt::Key(row.key)),
                       [this, mode = row.mode] { guarded([&] { beginMode(mode); }); });
        action->setCheckable(true);
        modes->addAction(action);
        // Qt has already changed the check by itself when triggered() arrives. This slot is
        // connected after the one that begins the mode and so runs after it, setting the check to
        // the mode then in force.
        connect(action, &QAction::triggered, this, &TForm1::updateCommandStates);
        modeActions_[row.mode] = action;
    }
    // at() throws for a mode that has no row in the table, so these five must keep theirs.
    SingleMeasurement1 = modeActions_.at(Mode::Single);
    Series1 = modeActions_.at(Mode::Series);
    Standard1 = modeActions_.at(Mode::Standard);
    Counting1 = modeActions_.at(Mode::Counting);
    AutoLength1 = modeActions_.at(Mode::AutoLength);
    Measurement1->addSeparator();
    CalibrateFromRuler1 =
        addCommand(Measurement1, QStringLiteral("Calibrate from Ruler"),
                   QKeySequence(Qt::CTRL | Qt::Key_7), &TForm1::calibrateFromRuler);
    CalibrateFromResolution1 = addCommand(Measurement1, QStringLiteral("Calibrate from Resolution"),
                                          QKeySequence(), &TForm1::calibrateFromResolution);
    // A greyed item says why in its tooltip.
    Measurement1->setToolTipsVisible(true);
    FullSize1->setCheckable(true);
    // Triggering toggles a checkable item by itself; this sets the check back to what Form2 shows,
    // so without a picture it ends up unchecked.
    connect(FullSize1, &QAction::triggered, this, &TForm1::updateCommandStates);

    WindowMenu = menuBar()->addMenu(QStringLiteral("&Window"));
    WindowImage = WindowMenu->addAction(QStringLiteral("&Image"));
    connect(WindowImage, &QAction::triggered, this, &TForm1::showImageWindow);
    WindowData = WindowMenu->addAction(QStringLiteral("&Data"));
    connect(WindowData, &QAction::triggered, this, &TForm1::showDataWindow);
}

// Works everything out from the current state and remembers nothing, so it can be called after any
// change and more than once. It also runs from the constructor, hence the test of Form2 before its
// view is asked for.
void TForm1::updateCommandStates() {
    // The Edit menu names the step it would take.
    const QString undoName = measurement_.undoName();
    const QString redoName = measurement_.redoName();
    UndoClick->setText(QStringLiteral("Undo ") +
                       (undoName.isEmpty() ? QStringLiteral("Click") : undoName));
    RedoClick->setText(QStringLiteral("Redo ") +
                       (redoName.isEmpty() ? QStringLiteral("Click") : redoName));
    UndoClick->setEnabled(measurement_.canUndo());
    RedoClick->setEnabled(measurement_.canRedo());
    // The items are in an exclusive group, so checking one unchecks the rest. Every mode the
    // measurement can report needs an item, or at() throws.
    modeActions_.at(measurement_.mode())->setChecked(true);
    FullSize1->setChecked(load && Form2 && Form2->fullSizeView());

    CalibrateFromRuler1->setEnabled(load);
    const QString rulerTip =
        load ? QStringLiteral(
                   "Finds a millimetre or inch ruler on the full-size picture and puts "
                   "its exact pixels per millimetre in force")
             : QStringLiteral("Greyed: no picture is loaded");
    CalibrateFromRuler1->setToolTip(rulerTip);
    CalibrateFromRuler1->setStatusTip(rulerTip);
    // Empty means the resolution can be used; otherwise the text is the reason, which the tooltip
    // shows after "Greyed".
    const QString withheld = resolutionWithheldNow();
    CalibrateFromResolution1->setEnabled(withheld.isEmpty());
    // Rounded to three decimals for reading only: 23.62204 becomes 23622 after the multiplication
    // and rounding, then 23.622. calibrateFromResolution() uses the unrounded value.
    const QString resolutionTip =
        withheld.isEmpty()
            ? QStringLiteral("Puts the picture's ") + resolutionText(pictureResolution) +
                  QStringLiteral(" in force: ") +
                  floatToStr(std::round(pictureResolution.pixelsPerMm() * 1000) / 1000) +
                  QStringLiteral(" px/mm of the scan")
            : QStringLiteral("Greyed: ") + withheld;
    CalibrateFromResolution1->setToolTip(resolutionTip);
    CalibrateFromResolution1->setStatusTip(resolutionTip);
}

// Sets the resolution here and in Form2 together so that the two agree; Form2 must exist by then.
void TForm1::setPictureResolution(const PictureResolution& resolution) {
    pictureResolution = resolution;
    Form2->setPictureResolution(resolution);
}

// The first reason that holds is returned, so a missing picture is named before anything about its
// resolution.
QString TForm1::resolutionWithheldNow() const {
    if (!load)
        return QStringLiteral("no picture is loaded");
    // This is the name FromClipboard1Click() gives its picture; the two strings must stay the
    // same.
    if (pictureName_ == QStringLiteral("clipboard"))
        return QStringLiteral("a picture from the clipboard states no resolution");
    return resolutionWithheld(pictureResolution);
}

// To be called once, after Form2 has been created: a second call would connect both signals again
// and run the slots twice per signal.
void TForm1::followImageWindow() {
    // The Full Size check and the zoom's caption follow what the image window shows.
    connect(Form2, &TForm2::pictureShown, this, &TForm1::updateCommandStates);
    connect(Form2, &TForm2::zoomChanged, this, &TForm1::showZoom);
    showZoom();
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shown_)
        return;
    // A window gets a show event each time it reappears. The flag limits FormShow() to the first,
    // since running it again would clear the memo and reset load; it is set beforehand, so a show
    // event arriving during FormShow() does not repeat it.
    shown_ = true;
    FormShow();
}

void TForm1::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    // Closing this window ends the program even while the image and data windows are open; a
    // refused close leaves it running.
    if (event->isAccepted())
        QApplication::quit();
}

void TForm1::changeEvent(QEvent* event) {
    // measurementFile() takes its decimal separator from these facts, so they are read again when
    // the system's settings change during a run.
    if (event->type() == QEvent::LocaleChange)
        setLocaleFacts(readSystemLocaleFacts());
    QMainWindow::changeEvent(event);
}

// Puts the windows into their starting state and then reads the scanner presets. It all runs in
// one guarded block, so a step that throws skips those after it; the windows are shown before the
// presets are read.
void TForm1::FormShow() {
    guarded([&] {
        Form3->memo().clear();
        Form3->memoChanged();
        // This window and Form2 share a width of 1000, one above the other, and Form3 starts at x
        // = 1000, to the right of both.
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

        // The destructor refreshes the memo's display however the block is left, so lines read
        // before an exception are shown too.
        struct MemoRefresh {
            ~MemoRefresh() { Form3->memoChanged(); }
        } refresh;
        // Without this, each change of the chooser's text below would reach Combo_scannerChange()
        // and act on the calibration.
        const QSignalBlocker quiet(Combo_scanner);
        readScannerPresets(kScannerFile, Form3->memo(), scanners, [&](const QString& name) {
            // The first item added to an empty combo box becomes the current one by itself, which
            // is why the selection is cleared and the blank put back after each.
            Combo_scanner->addItem(name);
            // Adding items must not change what the chooser shows.
            Combo_scanner->setCurrentIndex(-1);
            Combo_scanner->setEditText(QStringLiteral(" "));
        });
    });
}

// Runs at every keystroke, so the text may be empty or half typed when it is converted.
void TForm1::Edit1Change() {
    guarded([&] { measurement_.setCursorSize(strToInt(Edit1->text())); });
}

void TForm1::Edit1Exit() {
    Edit1Change();
}

void TForm1::setPenColourFromBox() {
    Form2->setPenColour(ColorBox1->selectedColour());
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
    // A control can have the focus in a child widget, so a move between a control and its own
    // child does not count as leaving it.
    const auto isOrIn = [](QWidget* w, QWidget* control) {
        return w == control || control->isAncestorOf(w);
    };
    if (isOrIn(from, Edit1) && !isOrIn(to, Edit1))
        Edit1Exit();
    if (isOrIn(from, ColorBox1) && !isOrIn(to, ColorBox1))
        ColorBox1Exit();
}

// Goes by the text, not the selected item, because the box can be typed into. A text without a
// preset switches the calibration off, so typing a name may do so at each letter until the name is
// complete.
void TForm1::Combo_scannerChange() {
    guarded([&] {
        if (const auto pixelsPerMm = presetCalibration(scanners, Combo_scanner->currentText()))
            measurement_.putCalibrationInForce(*pixelsPerMm, Combo_scanner->currentText());
        else
            measurement_.switchCalibrationOff();
    });
}

// Nothing ties the reduced copy to Bitmap, so this has to run again whenever Bitmap changes and
// the reduced view is to show it.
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
        // Told first, while the old picture and what belongs to it are still in place.
        Form2->pictureWillChange();
        // measurementFile() names the picture by this path, so it is set here also when the path
        // did not come from the dialog.
        OpenDialog1.FileName = path;
        Form2->setWindowTitle(path);
        Form3->resetReplicateText();
        loadPictureFile(path);
        measurement_.pictureLoaded();
    });
}

// There are three outcomes. Without a bitmap, the old one stays; with a bitmap that does not count
// as loaded, Bitmap is replaced but nothing new is shown; otherwise the picture is shown and
// named. The first two end with the message.
void TForm1::loadPictureFile(const QString& path) {
    PictureFile file = readPictureFile(path);
    if (file.bitmap) {
        // What was read off the picture there was goes with it.
        Form2->clearAnnotation();
        Bitmap = std::move(*file.bitmap);
        // What was kept for the old bitmap must not be applied to the new one.
        bitmapAsLoaded.clear();
    }
    if (!file.loaded) {
        showMessage(kLoadFailed);
        return;
    }
    // Stored before the picture is shown, so anything that reacts to the showing finds the new
    // resolution.
    setPictureResolution(file.resolution);
    try {
        showNewPicture();
        // Set only after the picture is on display, so when showing fails both names still stand
        // for the one before.
        picture = path;
        pictureName_ = QFileInfo(path).fileName();
        // Whether the resolution is offered depends on pictureName_, which has just changed; an
        // update set off by the showing itself would still have seen the old name.
        updateCommandStates();
    } catch (const std::exception&) {
        showMessage(kLoadFailed);
    }
}

// Expects Bitmap to be set already. load becomes true last, so a step that throws leaves it as it
// was.
void TForm1::showNewPicture() {
    bitmap_klein = QImage();
    shrunk_bitmap();
    Form2->showNewPicture(bitmap_klein, Bitmap.size(), reductionFactor());
    load = true;
}

double TForm1::reductionFactor() const {
    // Without the leading colons the name would find this member, which takes no arguments,
    // instead of the free function.
    return ::reductionFactor(Bitmap.width(), Bitmap.height());
}

void TForm1::FromClipboard1Click() {
    guarded([&] {
        const QClipboard* clipboard = QGuiApplication::clipboard();
        const QMimeData* data = clipboard->mimeData();
        // Tested before anything is changed, so a clipboard without a picture leaves the current
        // one alone.
        if (!data || !data->hasImage())
            return;
        Form2->pictureWillChange();
        Form2->clearAnnotation();
        // Let go before the copy is made, so this window does not hold two full-size pictures at
        // once.
        Bitmap = QImage();
        bitmapAsLoaded.clear();
        const QImage copy = privateCopy(clipboard->image());
        if (copy.isNull())
            throw Error(QStringLiteral("Cannot copy the picture on the clipboard"));
        Bitmap = copy;
        // An empty resolution replaces that of the picture before, which would otherwise be
        // offered for this one.
        setPictureResolution(PictureResolution{});
        showNewPicture();
        pictureName_ = QStringLiteral("clipboard");
        updateCommandStates();
    });
}

void TForm1::Scale() {
    guarded([&] {
        if (!load)
            return;  // no picture to switch between yet
        const BusyCursor busy;
        Form2->pictureWillChange();
        if (Form2->fullSizeView()) {
            // Bitmap is handed over for drawing before the reduced copy is made from it, so what
            // is drawn there shows in the reduced view as well.
            Form2->drawPictureOnto(Bitmap, &bitmapAsLoaded);
            shrunk_bitmap();
            Form2->showReducedView(bitmap_klein, reductionFactor());
        } else {
            Form2->showFullSizeView(Bitmap);
        }
    });
}

void TForm1::zoomIn() {
    guarded([&] { Form2->zoomIn(); });
}

void TForm1::zoomOut() {
    guarded([&] { Form2->zoomOut(); });
}

void TForm1::zoomActualSize() {
    guarded([&] { Form2->zoomActualSize(); });
}

void TForm1::zoomFit() {
    guarded([&] { Form2->zoomFit(); });
}

void TForm1::showZoom() {
    ZoomShown1->setText(Form2->zoomText());
}

void TForm1::Savepicture() {
    guarded([&] {
        measurement_.pictureStamped();
        Form2->stamp(intToStr(measurement_.anzahl_klicks));
        if (!SaveDialog1.Execute(this))
            return;
        const BusyCursor busy;
        // The file gets the picture as Form2 displays it, not this window's Bitmap, so the stamp
        // has to be made before this.
        saveBitmapFile(SaveDialog1.FileName, Form2->displayedPicture());
    });
}

void TForm1::SaveMeasurement1Click() {
    guarded([&] {
        {
            // The inner block ends the busy cursor before the dialog opens; a second one covers
            // the writing.
            const BusyCursor busy;
            assembleMeasurementExport(Form3->memo(), measurementFile());
            Form3->memoChanged();
        }
        if (!SaveDialog1.Execute(this))
            return;
        const BusyCursor busy;
        // The file is the memo's own content, so the data window shows the text that is written.
        Form3->memo().saveToFile(SaveDialog1.FileName);
    });
}

MeasurementFileContent TForm1::measurementFile() const {
    return {dateToStr(QDate::currentDate()), OpenDialog1.FileName, measurement_.animals,
            currentLocaleFacts().decimalSeparator, Form3->memo().encoding()};
}

// The menu items and the named handlers below all begin a mode through here. It does not catch
// anything itself, so callers wrap it in guarded(). The first callback reads Bitmap when it is
// called, not when it is made.
void TForm1::beginMode(Mode mode) {
    measurement_.beginMode(mode,
                           ModeStart{*Form3, load, [this] { Form2->showFullSizeCopy(Bitmap); },
                                     [] { Form2->findObjects(); }});
}

void TForm1::SingleMeasurement1Click() {
    guarded([&] { beginMode(Mode::Single); });
}

void TForm1::Seriesmeasurment() {
    guarded([&] { beginMode(Mode::Series); });
}

void TForm1::Standard1Click() {
    guarded([&] { beginMode(Mode::Standard); });
}

void TForm1::Counting1Click() {
    guarded([&] { beginMode(Mode::Counting); });
}

void TForm1::AutoLength1Click() {
    guarded([&] { beginMode(Mode::AutoLength); });
}

void TForm1::calibrateFromRuler() {
    guarded([&] {
        if (!load)
            return;
        // Declared outside the block so that the result outlives the busy cursor, which must be
        // gone before a notice is shown.
        std::optional<Ruler> ruler;
        {
            const BusyCursor busy;
            // The stated resolution goes into the search only when it is one that can be offered;
            // otherwise the search is told there is none.
            const std::optional<double> stated =
                pictureResolution.offered() ? std::optional(pictureResolution.pixelsPerMm())
                                            : std::nullopt;
            ruler = findRuler(Bitmap, stated, &bitmapAsLoaded);
        }
        if (!ruler) {
            Form2->showNotice(
                QStringLiteral("No ruler found"),
                QStringLiteral("Nothing on the full-size picture is a straight row of at least 20 "
                               "evenly spaced ticks, longer every 5th and 10th (or an inch "
                               "scale). The calibration in force stays."));
            return;
        }
        const double pixelsPerMm = ruler->pixelsPerMm;
        const QString note = rulerNote(ruler->tickCount(), ruler->uncertainty, ruler->divisionMm);
        PictureAnnotation ticks;
        for (const RulerTick& tick : ruler->ticks)
            ticks.lines.push_back(tick.line);
        ticks.colour = kRulerTicks;
        // Shown while the calibration these ticks gave is the one in force.
        ticks.stands = [pixelsPerMm, note](const MeasurementState& s) {
            // Compared exactly, against the same value and note that are put in force below; a
            // rounded value would hide the ticks. Both are captured by copy, because the function
            // is called after this command has returned.
            return s.std && s.standardKind == CalibrationKind::Ruler &&
                   s.standardExact == pixelsPerMm && s.standardNote == note;
        };
        // Handed over before the calibration changes, so the ticks are already there when the
        // state that lets them stand comes into force.
        Form2->annotate(std::move(ticks));
        measurement_.putExactCalibrationInForce(pixelsPerMm, CalibrationKind::Ruler, note,
                                                QStringLiteral("Ruler Calibration"), *Form3);
    });
}

void TForm1::calibrateFromResolution() {
    guarded([&] {
        // The same test that greys the menu item, so the command does nothing wherever the item
        // would be greyed.
        if (!resolutionWithheldNow().isEmpty())
            return;
        measurement_.putExactCalibrationInForce(
            pictureResolution.pixelsPerMm(), CalibrationKind::Resolution,
            resolutionNote(pictureResolution), QStringLiteral("Resolution Calibration"), *Form3);
    });
}

namespace {

// A dialog that has chosen no path yet offers `name` beside the picture.
void offerBeside(FileDialog& dialog, const QString& picturePath, const QString& name) {
    // For the picture /scans/a.jpg and the name a_objects.csv the dialog starts at
    // /scans/a_objects.csv. A path the dialog already has is left alone.
    if (dialog.FileName.isEmpty() && !name.isEmpty())
        dialog.FileName = QFileInfo(picturePath).dir().filePath(name);
}

}  // namespace

void TForm1::exportObjects() {
    guarded([&] {
        // Collected before the dialog opens, so a measurement without records is reported without
        // asking for a file first.
        const std::vector<ObjectRow> rows =
            objectRows(measurement_, pictureName_, QDate::currentDate());
        if (rows.empty()) {
            showMessage(
                QStringLiteral("There are no objects to export: the measurement has no "
                               "records."));
            return;
        }
        offerBeside(ExportObjectsDialog, picture,
                    pictureStem(pictureName_) + QStringLiteral("_objects.csv"));
        if (!ExportObjectsDialog.Execute(this))
            return;
        const BusyCursor busy;
        writeObjectsTable(ExportObjectsDialog.FileName, rows);
    });
}

void TForm1::exportEcoTaxa() {
    guarded([&] {
        std::vector<ObjectRow> rows = objectRows(measurement_, pictureName_, QDate::currentDate());
        // Each object's picture is cut out by its outline's box below, where the outline is read
        // without a further test, so rows lacking one must go first.
        std::erase_if(rows, [](const ObjectRow& row) { return !row.outline; });
        if (rows.empty()) {
            showMessage(
                QStringLiteral("There are no objects with an outline to export: EcoTaxa "
                               "takes objects measured by Auto Length or Measure All."));
            return;
        }
        offerBeside(
            ExportEcoTaxaDialog, picture,
            QStringLiteral("ecotaxa_") + pictureStem(pictureName_) + QStringLiteral(".zip"));
        if (!ExportEcoTaxaDialog.Execute(this))
            return;
        const BusyCursor busy;
        std::vector<EcoTaxaObject> objects;
        for (ObjectRow& row : rows) {
            // Made before the row is moved into the list, since the outline and the scale are read
            // from it.
            const QByteArray png =
                pngBytes(makeVignette(Bitmap, row.outline->bbox, row.pxPerMm, &bitmapAsLoaded));
            objects.push_back({std::move(row), png});
        }
        writeEcoTaxaArchive(ExportEcoTaxaDialog.FileName, objects, softwareName());
    });
}

void TForm1::saveChart() {
    guarded([&] { Form3->Statistics->saveChart(); });
}

void TForm1::copyStatistics() {
    guarded([&] { Form3->Statistics->copyStatistics(); });
}

// The data window is passed along as the view on which the step is taken back; redoClick() does
// the same for doing it again.
void TForm1::undoClick() {
    guarded([&] { measurement_.undo(*Form3); });
}

void TForm1::redoClick() {
    guarded([&] { measurement_.redo(*Form3); });
}

namespace {

// Each call covers a different case: show() a hidden window, the state change a minimised one,
// raise() and activateWindow() one behind others. Only the minimised bit is cleared, so a
// maximised window stays maximised.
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
