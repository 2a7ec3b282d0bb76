/*
 * Builds the table as one string and writes it through an AtomicFile. rowLine takes a row's stored
 * values, adds the millimetre sizes from objectSizes and joins them as text; objectsTableCsv sets
 * the header before these lines and encodes the whole. The column order is held twice, as names in
 * objectsTableColumns and as values in rowLine, so the two must change together.
 */
#include "files/objects_table.h"

#include "files/exact_number.h"
#include "platform/atomic_file.h"
#include "platform/error.h"

namespace {

// The value is evaluated before the call even when `has` is false, so callers pass a placeholder 0
// rather than read an outline that is not there.
QString integerOrEmpty(bool has, int value) {
    return has ? QString::number(value) : QString();
}

QString rowLine(const ObjectRow& row) {
    const ObjectSizes sizes = objectSizes(row);
    const std::optional<ObjectOutline>& outline = row.outline;
    // The free texts (picture, replicate, calibration) go through csvField, since a comma in one
    // of them would shift the fields after it. The calibration text is left out when pxPerMm is
    // none, so it never stands beside an empty number.
    const QStringList fields{
        csvField(row.picture),
        csvField(row.replicate),
        QString::number(row.number),
        methodName(row.method),
        exactNumber(row.start.x()),
        exactNumber(row.start.y()),
        row.end ? exactNumber(row.end->x()) : QString(),
        row.end ? exactNumber(row.end->y()) : QString(),
        exactNumber(row.lengthPx),
        exactNumber(sizes.lengthMm),
        exactNumber(row.pxPerMm),
        csvField(row.pxPerMm ? row.calibration : QString()),
        exactNumber(sizes.areaMm2),
        exactNumber(sizes.widthMm),
        exactNumber(sizes.esdMm),
        exactNumber(sizes.feretMm),
        integerOrEmpty(outline.has_value(), outline ? outline->bbox.x() : 0),
        integerOrEmpty(outline.has_value(), outline ? outline->bbox.y() : 0),
        integerOrEmpty(outline.has_value(), outline ? outline->bbox.width() : 0),
        integerOrEmpty(outline.has_value(), outline ? outline->bbox.height() : 0),
        row.date.isValid() ? row.date.toString(Qt::ISODate) : QString(),
    };
    return fields.join(u',');
}

}  // namespace

QStringList objectsTableColumns() {
    return {
        QStringLiteral("picture"),    QStringLiteral("replicate"),   QStringLiteral("number"),
        QStringLiteral("method"),     QStringLiteral("x1"),          QStringLiteral("y1"),
        QStringLiteral("x2"),         QStringLiteral("y2"),          QStringLiteral("length_px"),
        QStringLiteral("length_mm"),  QStringLiteral("px_per_mm"),   QStringLiteral("calibration"),
        QStringLiteral("area_mm2"),   QStringLiteral("width_mm"),    QStringLiteral("esd_mm"),
        QStringLiteral("feret_mm"),   QStringLiteral("bbox_x"),      QStringLiteral("bbox_y"),
        QStringLiteral("bbox_width"), QStringLiteral("bbox_height"), QStringLiteral("date")};
}

QString csvField(const QString& text, QChar separator) {
    if (!text.contains(separator) && !text.contains(u'"') && !text.contains(u'\r') &&
        !text.contains(u'\n'))
        return text;
    QString quoted = text;
    // Inner quotes are doubled before the outer pair is added, or that pair would be doubled too:
    // 5" scan, 2 becomes "5"" scan, 2".
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QByteArray objectsTableCsv(const std::vector<ObjectRow>& rows) {
    const QString lineEnd = QStringLiteral("\r\n");
    QString text = objectsTableColumns().join(u',') + lineEnd;
    for (const ObjectRow& row : rows)
        text += rowLine(row) + lineEnd;
    return text.toUtf8();
}

QString noObjectsMessage(const QString& path) {
    return QStringLiteral("There are no objects to export: \"%1\" was not written.").arg(path);
}

void writeObjectsTable(const QString& path, const std::vector<ObjectRow>& rows) {
    // Checked before the AtomicFile is made, so an empty export does not touch the path.
    if (rows.empty())
        throw Error(noObjectsMessage(path));
    AtomicFile file(path);
    file.write(objectsTableCsv(rows));
    // Must come last: an exception while the text is built or written leaves the function before
    // the commit.
    file.commit();
}
