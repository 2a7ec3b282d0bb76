/*
 * Sends both kinds of message through one replaceable presenter pointer, which starts at the real
 * Qt boxes.
 */
#include "ui/message_boxes.h"

#include <QApplication>
#include <QMessageBox>

#include "ui/busy_cursor.h"

namespace {

class BoxPresenter : public MessagePresenter {
public:
    void showMessage(const QString& text) override { show(QMessageBox::NoIcon, text); }
    void showError(const QString& text) override { show(QMessageBox::Critical, text); }

private:
    static void show(QMessageBox::Icon icon, const QString& text) {
        QMessageBox box(icon, programTitle(), text, QMessageBox::Ok, QApplication::activeWindow());
        box.exec();
    }
};

BoxPresenter boxes;
MessagePresenter* current = &boxes;

}  // namespace

QString programTitle() {
    return QStringLiteral("Length Measurements");
}

// The presenter is not owned here, so it must stay alive until another one, or nullptr, replaces
// it.
void setMessagePresenter(MessagePresenter* presenter) {
    current = presenter ? presenter : &boxes;
}

void showMessage(const QString& text) {
    const NormalCursor whileTheBoxIsOpen;
    current->showMessage(text);
}

QString errorBoxText(const QString& message) {
    // The empty test comes first because back() needs a character. "Disk full" gains a stop;
    // "Failed!" does not, as '!' is 33 and '.' is 46.
    if (!message.isEmpty() && message.back() > QChar(u'.'))
        return message + u'.';
    return message;
}

void reportError(const QString& message) {
    const NormalCursor whileTheBoxIsOpen;
    current->showError(errorBoxText(message));
}
