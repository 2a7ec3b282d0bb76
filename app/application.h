#pragma once
// The application object. Every command and event handler catches its own failures; this is the
// last net for anything that still leaves an event handler, so the event loop always carries on.

#include <QApplication>

class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
