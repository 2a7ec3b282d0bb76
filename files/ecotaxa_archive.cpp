/*
 * Builds the import archive in memory and writes it to disk at the end. writeEcoTaxaArchive adds
 * the vignettes while it groups the rows by table name; once all are in, ecotaxaTable turns each
 * group into text through tableLine. Image names, object ids and table names all derive from the
 * picture's stem, which ties the rows to their images. A value belongs to its column by position
 * alone, so kColumns and tableLine have to change together.
 */
#include "files/ecotaxa_archive.h"

#include <map>
#include <set>

#include "files/exact_number.h"
#include "files/objects_table.h"
#include "platform/atomic_file.h"
#include "platform/error.h"
#include "platform/zip_archive.h"

namespace {

// `number` decides the type mark that ecotaxaTypes writes under the name: [f] or [t].
struct Column {
    const char* name;
    bool number;
};

constexpr Column kColumns[] = {
    {"img_file_name", false},   {"img_rank", true},          {"object_id", false},
    {"object_length_mm", true}, {"object_area_mm2", true},   {"object_esd_mm", true},
    {"object_feret_mm", true},  {"object_width_mm", true},   {"object_x", true},
    {"object_y", true},         {"acq_id", false},           {"acq_replicate", false},
    {"process_id", false},      {"process_px_per_mm", true}, {"process_software", false},
    {"sample_id", false},
};

// An acquisition is one replicate of one picture; its process (EcoTaxa keeps one per
// acquisition) carries the same id.
QString acquisitionId(const ObjectRow& row) {
    // Stem "scan 01" with replicate "a" gives "scan 01_a"; objects without a replicate share the
    // plain stem.
    const QString stem = pictureStem(row.picture);
    return row.replicate.isEmpty() ? stem : stem + u'_' + row.replicate;
}

QString tableLine(const ObjectRow& row, const QString& software) {
    const ObjectSizes sizes = objectSizes(row);
    // The start point stands in only for a row without an outline; writeEcoTaxaArchive passes none
    // of those.
    const QPointF centroid = row.outline ? row.outline->centroid : row.start;
    // One entry per kColumns entry, in the same order; one too few or too many would shift the
    // values after it. The acquisition id comes twice, as acq_id and as process_id.
    const QStringList fields{
        tsvField(ecotaxaImageName(row)),
        QStringLiteral("1"),
        tsvField(ecotaxaObjectId(row)),
        exactNumber(sizes.lengthMm),
        exactNumber(sizes.areaMm2),
        exactNumber(sizes.esdMm),
        exactNumber(sizes.feretMm),
        exactNumber(sizes.widthMm),
        exactNumber(centroid.x()),
        exactNumber(centroid.y()),
        tsvField(acquisitionId(row)),
        tsvField(row.replicate),
        tsvField(acquisitionId(row)),
        exactNumber(row.pxPerMm),
        tsvField(software),
        tsvField(pictureStem(row.picture)),
    };
    return fields.join(u'\t');
}

}  // namespace

QString ecotaxaObjectId(const ObjectRow& row) {
    return pictureStem(row.picture) + u'_' + QString::number(row.number);
}

QString ecotaxaImageName(const ObjectRow& row) {
    return ecotaxaObjectId(row) + QStringLiteral(".png");
}

QString ecotaxaTableName(const QString& picture) {
    return QStringLiteral("ecotaxa_") + pictureStem(picture) + QStringLiteral(".tsv");
}

QStringList ecotaxaColumns() {
    QStringList names;
    for (const Column& c : kColumns)
        names << QString::fromLatin1(c.name);
    return names;
}

QStringList ecotaxaTypes() {
    QStringList types;
    for (const Column& c : kColumns)
        types << (c.number ? QStringLiteral("[f]") : QStringLiteral("[t]"));
    return types;
}

QString tsvField(const QString& text) {
    // Python's csv module, which EcoTaxa reads with, unquotes as RFC 4180 does.
    return csvField(text, u'\t');
}

QByteArray ecotaxaTable(const std::vector<ObjectRow>& rows, const QString& software) {
    // toUtf8 below turns the leading 0xFEFF into the three bytes of the byte-order mark, so it has
    // to stay the first character.
    QString text =
        QChar(0xFEFF) + ecotaxaColumns().join(u'\t') + u'\n' + ecotaxaTypes().join(u'\t') + u'\n';
    for (const ObjectRow& row : rows)
        text += tableLine(row, software) + u'\n';
    return text.toUtf8();
}

QString noVignettesMessage(const QString& path) {
    return QStringLiteral(
               "There are no objects with an outline to export for EcoTaxa: \"%1\" was not "
               "written.")
        .arg(path);
}

void writeEcoTaxaArchive(const QString& path, const std::vector<EcoTaxaObject>& objects,
                         const QString& software) {
    // Keeps the order in which the tables first come, which the map, sorted by name, would lose.
    std::vector<QString> pictures;
    std::map<QString, std::vector<ObjectRow>> rowsOf;
    std::set<QString> names;
    ZipArchive archive;
    for (const EcoTaxaObject& object : objects) {
        if (!object.row.outline || object.png.isEmpty())
            continue;
        const QString name = ecotaxaImageName(object.row);
        // A repeat arises when two pictures share a stem and both have, say, an object 1. Without
        // this check the archive would hold two images of one name.
        if (!names.insert(name).second) {
            throw Error(QStringLiteral("Two objects are named \"%1\" (pictures of the same name?): "
                                       "\"%2\" was not written.")
                            .arg(ecotaxaObjectId(object.row), path));
        }
        const QString table = ecotaxaTableName(object.row.picture);
        // try_emplace leaves an existing group alone and tells whether this row opens a new one,
        // so each table is listed once.
        auto [it, first] = rowsOf.try_emplace(table);
        if (first)
            pictures.push_back(table);
        it->second.push_back(object.row);
        archive.add(name, object.png, false);
    }
    // Empty exactly when every object was skipped above for want of an outline or a vignette.
    if (pictures.empty())
        throw Error(noVignettesMessage(path));
    for (const QString& table : pictures)
        archive.add(table, ecotaxaTable(rowsOf[table], software), true);
    // The archive is complete before the AtomicFile is made, so the errors thrown above come
    // before `path` is touched. commit has to follow write, as it puts the new file in place.
    const QByteArray bytes = archive.finish();
    AtomicFile file(path);
    file.write(bytes);
    file.commit();
}
