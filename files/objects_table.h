#pragma once
// The objects table: one CSV row per measured object, for R, pandas and spreadsheets. RFC 4180
// (fields separated by ",", quoted with '"' where they hold a comma, a quote or a line end,
// lines ending CR LF), UTF-8 without byte-order mark, a header line of column names, numbers
// with "." whatever the locale (exactNumber), the date in ISO 8601 (2026-03-14). A value that an
// object does not have (the other end of a press, the length of a counting record, the sizes
// in millimetres without a calibration, the outline's columns without an outline) is an empty
// field, which pandas and R read as missing, never 0.
//
// Columns: picture, replicate, number, method, x1, y1, x2, y2 (its two ends in full-size
// pixels, or the press in x1, y1), length_px, length_mm, px_per_mm, calibration, area_mm2,
// width_mm, esd_mm, feret_mm, bbox_x, bbox_y, bbox_width, bbox_height (full-size pixels), date.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

#include "files/object_row.h"

// The header's column names, in order.
QStringList objectsTableColumns();

// `text` as an RFC 4180 field between `separator`s: as it is, or in double quotes with its quotes
// doubled where it holds the separator, a double quote, a CR or an LF.
QString csvField(const QString& text, QChar separator = u',');

// The header line and one line per row, in the order given; the header alone without rows.
QByteArray objectsTableCsv(const std::vector<ObjectRow>& rows);

// The message for an export without any object, naming the file not written.
QString noObjectsMessage(const QString& path);

// Writes objectsTableCsv(rows) to `path`, replacing a previous file only once the new one is
// complete (AtomicFile). Without rows nothing is written and Error(noObjectsMessage) is thrown;
// a path that cannot be written throws the file-create error naming it and the system's reason,
// and leaves a previous file as it was.
void writeObjectsTable(const QString& path, const std::vector<ObjectRow>& rows);
