#pragma once
// The user's locale as the conversions see it: decimal separator and short date format.
// Read from the system locale at start-up and again whenever the application learns that the
// locale changed; tests may put their own facts in force.

#include <QDate>
#include <QString>

struct LocaleFacts {
    QString decimalSeparator = QStringLiteral(".");
    QString shortDateFormat = QStringLiteral("dd/MM/yyyy");  // QDate::toString pattern
};

// What the system locale says now; its short date with the year in four digits.
LocaleFacts readSystemLocaleFacts();

// A QDate::toString pattern with every year of fewer than four digits ("yy") written in four,
// the order, separators and quoted text left as they are: "dd.MM.yy" gives "dd.MM.yyyy".
QString withFourDigitYear(const QString& pattern);

// The facts the conversions use; the system's until setLocaleFacts is called.
const LocaleFacts& currentLocaleFacts();
void setLocaleFacts(const LocaleFacts& facts);

// The date in the current short date format.
QString dateToStr(const QDate& date);
