#include "app/application.h"

#include <QImageReader>

#include "ui/guard.h"

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("lengthmeasure"));
    // Names the menu entry the windows belong to: the desktop's task bar and the Wayland
    // compositor find the program's name and icon through it.
    setDesktopFileName(QStringLiteral(LM_APP_ID));
    // Clipboard pictures of large scans exceed Qt's default 128 MB decoding limit.
    QImageReader::setAllocationLimit(4096);
}

bool Application::notify(QObject* receiver, QEvent* event) {
    bool handled = false;
    guarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}
