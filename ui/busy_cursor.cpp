#include "ui/busy_cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace {

int busy = 0;     // live BusyCursor scopes
int paused = 0;   // live NormalCursor scopes
bool up = false;  // the wait cursor is on Qt's override stack (once, however deep the scopes)
int showings = 0;

// Puts the wait cursor up or takes it down to match the scopes alive. Qt's override cursor
// applies to every window of the program at once.
void update() {
    const bool wanted = busy > 0 && paused == 0;
    if (wanted == up || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    if (wanted) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        ++showings;
    } else {
        QGuiApplication::restoreOverrideCursor();
    }
    up = wanted;
}

}  // namespace

BusyCursor::BusyCursor() {
    ++busy;
    update();
}

BusyCursor::~BusyCursor() {
    --busy;
    update();
}

NormalCursor::NormalCursor() {
    ++paused;
    update();
}

NormalCursor::~NormalCursor() {
    --paused;
    update();
}

int busyCursorShowings() {
    return showings;
}
