#include "forms.h"

#include "tform1.h"
#include "tform2.h"
#include "tform3.h"

void createForms() {
    Form1 = new TForm1;
    Form2 = new TForm2;
    Form3 = new TForm3;
    Form2->setDataView(Form3);
}

void destroyForms() {
    delete Form3;
    delete Form2;
    delete Form1;
    Form3 = nullptr;
    Form2 = nullptr;
    Form1 = nullptr;
}
