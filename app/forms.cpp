#include "app/forms.h"

#include "ausgabe/tform3.h"
#include "image/tform2.h"
#include "picture/tform1.h"

void createForms() {
    Form1 = new TForm1;
    Form2 = new TForm2;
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
}
