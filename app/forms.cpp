#include "app/forms.h"

#include <memory>

#include "ausgabe/tform3.h"
#include "image/tform2.h"
#include "measurement/click_history.h"
#include "measurement/measurement.h"
#include "picture/tform1.h"
#include "ui/file_drop.h"

namespace {

std::unique_ptr<Measurement> measurement;
std::unique_ptr<ClickHistory> history;

}  // namespace

void createForms() {
    measurement = std::make_unique<Measurement>();
    history = std::make_unique<ClickHistory>();
    Form1 = new TForm1(*measurement, *history);
    Form2 = new TForm2(*measurement, *history);
    Form3 = new TForm3;
    Form2->setDataView(Form3);
    // A picture file dropped on any of the three windows is loaded as if chosen in the open dialog.
    for (QWidget* window : {static_cast<QWidget*>(Form1), static_cast<QWidget*>(Form2),
                            static_cast<QWidget*>(Form3)}) {
        acceptFileDrops(window, [](const QString& path) { Form1->loadPicturePath(path); });
    }
}

void destroyForms() {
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
