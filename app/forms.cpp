#include "app/forms.h"

#include <QDateTime>
#include <QMenu>
#include <memory>
#include <optional>

#include "ausgabe/tform3.h"
#include "autolength/opencv_threads.h"
#include "files/recovery_file.h"
#include "image/tform2.h"
#include "measurement/measurement.h"
#include "picture/tform1.h"
#include "statistics/statistics_model.h"
#include "ui/file_drop.h"

namespace {

std::unique_ptr<Measurement> measurement;
std::unique_ptr<RecoveryFile> recovery;
// The recovery file has been handed a measurement in this run.
bool recoveryBegun = false;

// What "Save Measurement" would write now; nothing before the run's first record (a new
// measurement alone keeps an empty one), nor once the windows it is gathered from are gone. The
// first record filled is always the list's first. Once begun, the file follows every change,
// also back to no record at all (the last one taken back).
std::optional<MeasurementFileContent> recoveryContent() {
    if (!measurement || !Form1 || !Form3)
        return std::nullopt;
    if (!recoveryBegun &&
        (measurement->animals.empty() || measurement->animals.front().number == 0))
        return std::nullopt;
    recoveryBegun = true;
    return Form1->measurementFile();
}

template <typename T>
void deleteWindow(T*& window) {
    delete window;
    window = nullptr;
}

}  // namespace

void createForms() {
    // OpenCV's threads set once, before any worker (an Auto Length press, Measure All) or the
    // ruler's search can be inside one of its parallel loops.
    workOnCallingThreads();
    measurement = std::make_unique<Measurement>();
    Form1 = new TForm1(*measurement);
    Form2 = new TForm2(*measurement);
    Form3 = new TForm3;
    Form2->setDataView(Form3);
    Form2->setFullSizePicture(&Form1->Bitmap, &Form1->bitmapAsLoaded);
    Form1->followImageWindow();
    // Every click, undo and redo, and every new measurement, reaches the recovery file.
    recoveryBegun = false;
    recovery = std::make_unique<RecoveryFile>(RecoveryFile::defaultFolder(),
                                              QDateTime::currentDateTime(), recoveryContent);
    QObject::connect(measurement.get(), &Measurement::changed, recovery.get(),
                     &RecoveryFile::changed);
    // The statistics follow the measurement: told of each change, they are handed the records
    // of the current measurement when they are next read (the page's redraw at the next turn of
    // the event loop, a copy or a save of the chart), in millimetres while a calibration is in
    // force. The page's context menu offers the main window's commands for it.
    StatisticsModel* statistics = Form3->StatisticsData;
    QObject::connect(measurement.get(), &Measurement::changed, statistics,
                     &StatisticsModel::recordsChanged);
    QObject::connect(statistics, &StatisticsModel::recordsWanted, statistics, [statistics] {
        statistics->setRecords(measurement->animals, measurement->number, measurement->std);
    });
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
    // A press still being measured reads the main window's pictures: it ends before they go.
    if (Form2)
        Form2->pictureWillChange();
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
