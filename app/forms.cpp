#include "app/forms.h"

#include <QDateTime>
#include <QMenu>
#include <memory>
#include <optional>

#include "ausgabe/tform3.h"
#include "files/recovery_file.h"
#include "image/tform2.h"
#include "measurement/measurement.h"
#include "picture/tform1.h"
#include "ui/file_drop.h"

namespace {

std::unique_ptr<Measurement> measurement;
std::unique_ptr<RecoveryFile> recovery;

// What "Save Measurement" would write now; nothing before the run's first record (a new
// measurement alone keeps an empty one), nor once the windows it is gathered from are gone. The
// first record filled is always the list's first.
std::optional<MeasurementFileContent> recoveryContent() {
    if (!measurement || measurement->animals.empty() || measurement->animals.front().number == 0 ||
        !Form1 || !Form3)
        return std::nullopt;
    return Form1->measurementFile();
}

template <typename T>
void deleteWindow(T*& window) {
    delete window;
    window = nullptr;
}

}  // namespace

void createForms() {
    measurement = std::make_unique<Measurement>();
    Form1 = new TForm1(*measurement);
    Form2 = new TForm2(*measurement);
    Form3 = new TForm3;
    Form2->setDataView(Form3);
    Form2->setFullSizePicture(&Form1->Bitmap, &Form1->bitmapAsLoaded);
    // Every click, undo and redo, and every new measurement, reaches the recovery file.
    recovery = std::make_unique<RecoveryFile>(RecoveryFile::defaultFolder(),
                                              QDateTime::currentDateTime(), recoveryContent);
    QObject::connect(measurement.get(), &Measurement::changed, recovery.get(),
                     &RecoveryFile::changed);
    // The statistics page follows the measurement; its context menu offers the main window's
    // commands for it.
    QObject::connect(measurement.get(), &Measurement::changed, Form3,
                     [] { Form3->measurementChanged(*measurement); });
    Form3->Statistics->ContextMenu->addActions({Form1->CopyStatistics, Form1->SaveChart});
    // A picture file dropped on any of the three windows is loaded as if chosen in the open dialog.
    for (QWidget* window : {static_cast<QWidget*>(Form1), static_cast<QWidget*>(Form2),
                            static_cast<QWidget*>(Form3)}) {
        acceptFileDrops(window, [](const QString& path) { Form1->loadPicturePath(path); });
    }
}

void destroyForms() {
    // What changed last is written (within the recovery file's bounded wait) while the windows
    // it is read from still exist. Otherwise the order does not matter: listeners go with their
    // objects, and what the recovery file would write once the windows are gone is nothing.
    recovery.reset();
    deleteWindow(Form1);
    deleteWindow(Form2);
    deleteWindow(Form3);
    measurement.reset();
}

Measurement& theMeasurement() {
    return *measurement;
}

RecoveryFile& theRecoveryFile() {
    return *recovery;
}
