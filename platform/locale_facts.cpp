#include "platform/locale_facts.h"

#include <QLocale>

namespace {

LocaleFacts& facts() {
    static LocaleFacts current = readSystemLocaleFacts();
    return current;
}

}  // namespace

LocaleFacts readSystemLocaleFacts() {
    const QLocale system = QLocale::system();
    LocaleFacts f;
    f.decimalSeparator = system.decimalPoint();
    f.shortDateFormat = system.dateFormat(QLocale::ShortFormat);
    return f;
}

const LocaleFacts& currentLocaleFacts() {
    return facts();
}

void setLocaleFacts(const LocaleFacts& f) {
    facts() = f;
}

QString dateToStr(const QDate& date) {
    // The C locale keeps the pattern's month and day names independent of the process locale.
    return QLocale::c().toString(date, currentLocaleFacts().shortDateFormat);
}
