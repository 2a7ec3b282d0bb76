#include "app/application.h"

#include <QImageReader>

#include "ui/guard.h"

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("lengthmeasure"));
    // Clipboard pictures of large scans exceed Qt's default 128 MB decoding limit.
    QImageReader::setAllocationLimit(4096);
}

bool Application::notify(QObject* receiver, QEvent* event) {
    bool handled = false;
    guarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}
