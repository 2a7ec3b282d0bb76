#include "forms.h"

#include "file_drop.h"
#include "tform1.h"
#include "tform2.h"
#include "tform3.h"

void createForms() {
    Form1 = new TForm1;
    Form2 = new TForm2;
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
}
