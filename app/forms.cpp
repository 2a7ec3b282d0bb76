#include "app/forms.h"

#include <memory>

#include "ausgabe/tform3.h"
#include "image/tform2.h"
#include "measurement/measurement.h"
#include "picture/tform1.h"

namespace {

std::unique_ptr<Measurement> measurement;

}  // namespace

void createForms() {
    measurement = std::make_unique<Measurement>();
    Form1 = new TForm1(*measurement);
    Form2 = new TForm2(*measurement);
    Form3 = new TForm3;
    Form2->setDataView(Form3);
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
    measurement.reset();
}

Measurement& theMeasurement() {
    return *measurement;
}
