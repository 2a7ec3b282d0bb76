#pragma once
// The summary statistics as the page's table shows them and as Copy Statistics puts them on the
// clipboard: numbers rounded to two decimals in the general number format, with the locale's
// decimal separator, as the measurement file writes sizes.

#include <QString>
#include <QStringList>
#include <span>

#include "statistics/summary.h"

// `value` rounded to two decimals as it reads: first taken to 15 significant digits (so that 2.675,
// stored as 2.67499999..., counts as 2.675), then to hundredths, halves to the even hundredth
// (0.125 gives 0.12, 0.375 gives 0.38), as sizes are rounded.
double roundToHundredths(double value);

// A statistic rounded to hundredths in the general number format: "12.91", "25", "0".
QString statisticText(double value, const QString& decimalSeparator);

// "Replicate", "n", "Mean", "SD", "Median", "Min", "Max".
QStringList statisticsHeader();
// One row's fields in the order of the header; the SD of a single value is empty.
QStringList statisticsFields(const Summary& row, const QString& decimalSeparator);

// The header line and one line per row, fields separated by tabs, every line ended by a line feed.
// Tabs and line breaks inside a replicate label become blanks, so that each row stays one line of
// seven fields.
QString statisticsText(std::span<const Summary> rows, const QString& decimalSeparator);
