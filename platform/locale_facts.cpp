#include "platform/locale_facts.h"

#include <QLocale>

namespace {

LocaleFacts& facts() {
    static LocaleFacts current = readSystemLocaleFacts();
    return current;
}

}  // namespace

QString withFourDigitYear(const QString& pattern) {
    QString out;
    out.reserve(pattern.size() + 2);
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        if (c == u'\'') {
            quoted = !quoted;  // '' inside or outside a quote is a quote sign: two toggles
            out += c;
            ++i;
            continue;
        }
        if (quoted || c != u'y') {
            out += c;
            ++i;
            continue;
        }
        qsizetype run = 0;
        while (i + run < pattern.size() && pattern[i + run] == u'y')
            ++run;
        out += run < 4 ? QStringLiteral("yyyy") : pattern.mid(i, run);
        i += run;
    }
    return out;
}

LocaleFacts readSystemLocaleFacts() {
    const QLocale system = QLocale::system();
    LocaleFacts f;
    f.decimalSeparator = system.decimalPoint();
    // Two-digit years read as 19xx in spreadsheets from 2030 on.
    f.shortDateFormat = withFourDigitYear(system.dateFormat(QLocale::ShortFormat));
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
