#include <QIcon>

#include "app/application.h"
#include "app/forms.h"
#include "picture/tform1.h"

int main(int argc, char** argv) {
    Application app(argc, argv);
    Application::setWindowIcon(QIcon(QStringLiteral(":/icons/lengthmeasure-256.png")));
    createForms();
    Form1->show();
    const int result = app.exec();
    destroyForms();
    return result;
}
