#include <QIcon>

#include "application.h"
#include "forms.h"
#include "tform1.h"

int main(int argc, char** argv) {
    Application app(argc, argv);
    Application::setWindowIcon(QIcon(QStringLiteral(":/icons/lengthmeasure-256.png")));
    createForms();
    Form1->show();
    const int result = app.exec();
    destroyForms();
    return result;
}
