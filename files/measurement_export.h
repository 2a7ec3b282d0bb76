#pragma once
// The measurement export: the records of the current measurement as semicolon-separated lines,
// assembled in the text pane, which the caller then saves.

#include <QString>
#include <vector>

#include "measurement/tanimal.h"
#include "platform/memo_text.h"
#include "platform/text_codec.h"

// What a measurement file is written from, taken on the user-interface thread.
struct MeasurementFileContent {
    QString dateText;
    QString picturePath;
    std::vector<tanimal> records;
    QString decimalSeparator;
    TextEncoding encoding = TextEncoding::Ansi;
};

// Clears the pane and appends the export's lines: the date text; the picture path; "Counts:;" +
// number of records; "Number;Replicate;Pixels;Size [mm];"; then per record (index from 0):
// index;rep;length;size with size by floatToStr (the user's decimal separator, 15 digits).
// No quoting or escaping.
void assembleMeasurementExport(MemoText& memo, const QString& dateText, const QString& picturePath,
                               const std::vector<tanimal>& animals);
// The same with the decimal separator given, for work away from the user-interface thread.
void assembleMeasurementExport(MemoText& memo, const QString& dateText, const QString& picturePath,
                               const std::vector<tanimal>& animals,
                               const QString& decimalSeparator);
// The same from what a measurement file is written from (its encoding is the pane's own).
void assembleMeasurementExport(MemoText& memo, const MeasurementFileContent& content);
