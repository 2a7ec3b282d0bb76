#pragma once
// The archive EcoTaxa imports: a ZIP of one PNG vignette per object with an outline and, per
// picture, a tab-separated table `ecotaxa_<picture>.tsv` describing them. The table is what
// EcoTaxa's importer reads: UTF-8 behind a byte-order mark (without one it reads Latin-1), a
// header of column names each prefixed with the table it fills (object_, img_, acq_, process_,
// sample_), then a line of types ([t] text, [f] number), then one line per object; fields that
// hold a tab, a line end or a double quote are quoted with '"', quotes doubled, as Python's csv
// module reads them. An acq_ or process_ column needs its acq_id or process_id, which the table
// therefore holds as well. Numbers are exactNumber's; a value an object lacks (sizes without a
// calibration) is empty, which EcoTaxa takes for no value.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

#include "files/object_row.h"

// One object of the archive: its row and its vignette as PNG bytes.
struct EcoTaxaObject {
    ObjectRow row;
    QByteArray png;
};

// The object's id in EcoTaxa: the picture's stem and the object's number, "scan 01_12".
QString ecotaxaObjectId(const ObjectRow& row);
// Its vignette's file name in the archive: the id and ".png".
QString ecotaxaImageName(const ObjectRow& row);
// The table of a picture's objects: "ecotaxa_" + the picture's stem + ".tsv".
QString ecotaxaTableName(const QString& picture);

// The columns, in order, and their types.
QStringList ecotaxaColumns();
QStringList ecotaxaTypes();

// `text` as a field of the table: as it is, or quoted where it holds a tab, CR, LF or '"'.
QString tsvField(const QString& text);

// The table of `rows` (each with an outline), in the order given: byte-order mark, header,
// types, one line per row. `software` is the program's name and version.
QByteArray ecotaxaTable(const std::vector<ObjectRow>& rows, const QString& software);

// The message for an archive without any object that has an outline, naming the file.
QString noVignettesMessage(const QString& path);

// Writes the archive of `objects` to `path` through AtomicFile: every object with an outline and
// a vignette, a table per picture in the order the pictures first come, the vignettes stored as
// they are (PNG is compressed already), the tables deflated. Without any such object nothing is
// written and Error(noVignettesMessage) is thrown; two objects of one name (two pictures of the
// same file name) throw Error naming it; a path that cannot be written throws the file-create
// error naming it and the system's reason, and leaves a previous file as it was.
void writeEcoTaxaArchive(const QString& path, const std::vector<EcoTaxaObject>& objects,
                         const QString& software);
