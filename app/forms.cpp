#include "app/forms.h"

#include <QDate>
#include <QDateTime>
#include <QMenu>
#include <memory>
#include <optional>

#include "ausgabe/tform3.h"
#include "files/recovery_file.h"
#include "image/tform2.h"
#include "measurement/click_history.h"
#include "measurement/measurement.h"
#include "picture/tform1.h"
#include "platform/locale_facts.h"
#include "ui/file_drop.h"

namespace {

std::unique_ptr<Measurement> measurement;
std::unique_ptr<ClickHistory> history;
std::unique_ptr<RecoveryFile> recovery;

// What "Save Measurement" would write now; nothing before a record exists.
std::optional<MeasurementFileContent> recoveryContent() {
    if (measurement->animals.empty())
        return std::nullopt;
    return MeasurementFileContent{dateToStr(QDate::currentDate()), Form1->OpenDialog1.FileName,
                                  measurement->animals, currentLocaleFacts().decimalSeparator,
                                  Form3->memo().encoding()};
}

}  // namespace

void createForms() {
    measurement = std::make_unique<Measurement>();
    history = std::make_unique<ClickHistory>();
    Form1 = new TForm1(*measurement, *history);
    Form2 = new TForm2(*measurement, *history);
    Form3 = new TForm3;
    Form2->setDataView(Form3);
    // Every click, undo and redo, and every new measurement, reaches the recovery file.
    recovery = std::make_unique<RecoveryFile>(RecoveryFile::defaultFolder(),
                                              QDateTime::currentDateTime(), recoveryContent);
    history->onChange([] { recovery->changed(); });
    history->onChange([] { Form3->measurementChanged(*measurement); });
    Form3->Statistics->ContextMenu->addActions({Form1->CopyStatistics, Form1->SaveChart});
    // A picture file dropped on any of the three windows is loaded as if chosen in the open dialog.
    for (QWidget* window : {static_cast<QWidget*>(Form1), static_cast<QWidget*>(Form2),
                            static_cast<QWidget*>(Form3)}) {
        acceptFileDrops(window, [](const QString& path) { Form1->loadPicturePath(path); });
    }
}

void destroyForms() {
    // What changed last is written while the windows it is read from still exist.
    recovery.reset();
    // The main window goes first: its handlers reach the other two, which must not be gone yet
    // when a focus change during the teardown reaches it.
    delete Form1;
    Form1 = nullptr;
    delete Form2;
    Form2 = nullptr;
    delete Form3;
    Form3 = nullptr;
    history.reset();
    measurement.reset();
}

Measurement& theMeasurement() {
    return *measurement;
}

ClickHistory& theClickHistory() {
    return *history;
}

RecoveryFile& theRecoveryFile() {
    return *recovery;
}
