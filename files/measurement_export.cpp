/*
 * Fills a memo with one measurement list as semicolon-separated text: date, picture path, count,
 * column heads, then a line per record. All overloads end in the one that takes a decimal
 * separator; the shorter one gets it from the current locale, the last one from the content it is
 * given.
 */
#include "files/measurement_export.h"

#include "platform/convert.h"
#include "platform/locale_facts.h"

void assembleMeasurementExport(MemoText& memo, const QString& dateText, const QString& picturePath,
                               const std::vector<tanimal>& animals) {
    assembleMeasurementExport(memo, dateText, picturePath, animals,
                              currentLocaleFacts().decimalSeparator);
}

void assembleMeasurementExport(MemoText& memo, const QString& dateText, const QString& picturePath,
                               const std::vector<tanimal>& animals,
                               const QString& decimalSeparator) {
    // Drops what the memo held, so a second export does not follow the first.
    memo.clear();
    memo.appendLine(dateText);
    memo.appendLine(picturePath);
    memo.appendLine(QStringLiteral("Counts:;") +
                    intToStr(static_cast<std::int64_t>(animals.size())));
    memo.appendLine(QStringLiteral("Number;Replicate;Pixels;Size [mm];"));
    const QString separator = QStringLiteral(";");
    // Records are numbered from 0: three of them give a count of 3 and the numbers 0, 1 and 2.
    for (std::size_t i = 0; i < animals.size(); ++i) {
        const tanimal& a = animals[i];
        memo.appendLine(intToStr(static_cast<std::int64_t>(i)) + separator + a.rep + separator +
                        intToStr(a.length) + separator + formatGeneral(a.size, decimalSeparator));
    }
}

void assembleMeasurementExport(MemoText& memo, const MeasurementFileContent& content) {
    assembleMeasurementExport(memo, content.dateText, content.picturePath, content.records,
                              content.decimalSeparator);
}
