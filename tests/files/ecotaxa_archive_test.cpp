/*
 * Checks the export of measured objects as a zip archive with a tab-separated table and one
 * picture per object. The tests go from the inside out: names, table text and field quoting first,
 * then the zip container, then the writing of a whole archive to disk. The archive tests share one
 * rule: a refused or failed write throws an Error that names the path, and leaves the folder as it
 * was.
 */
#include "files/ecotaxa_archive.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/error.h"
#include "platform/zip_archive.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/printers.h"
#include "tests/support/test_files.h"

namespace {

// A calibrated object with an outline, in round numbers so that the table can be worked out by
// hand. Tests reset single fields to get the incomplete variants.
ObjectRow found(const QString& picture, int number) {
    ObjectRow r;
    r.picture = picture;
    r.date = QDate(2026, 3, 14);
    r.replicate = "R1";
    r.number = number;
    r.method = ObjectMethod::MeasureAll;
    r.start = QPointF(100, 30);
    r.end = QPointF(200, 30);
    r.lengthPx = 100;
    r.pxPerMm = 10;
    r.calibration = "ruler";
    r.outline = ObjectOutline{2500, 120, QRect(95, 10, 110, 41), QPointF(150.5, 30.25)};
    return r;
}

TEST(EcoTaxaTable, NamesTypesAndOneLinePerObject) {
    EXPECT_EQ(ecotaxaObjectId(found("scan 01.jpg", 7)), "scan 01_7");
    EXPECT_EQ(ecotaxaImageName(found("scan 01.jpg", 7)), "scan 01_7.png");
    // Just the last extension goes: the inner dot of "scan.day2" survives.
    EXPECT_EQ(ecotaxaTableName("scan.day2.jpeg"), "ecotaxa_scan.day2.tsv");

    ObjectRow uncalibrated = found("scan 01.jpg", 8);
    // Without a scale the sizes in mm and process_px_per_mm are left empty, while the position
    // stays because it is in pixels.
    uncalibrated.pxPerMm.reset();
    // An empty replicate also drops its underscore: acq_id becomes "scan 01", not "scan 01_".
    uncalibrated.replicate.clear();
    const QByteArray tsv = ecotaxaTable({found("scan 01.jpg", 7), uncalibrated}, "lengthmeasure 9");
    // Sizes by hand: 100 px at 10 px/mm = 10 mm; 2500 px = 25 mm2, 2.5 mm wide; a disc of 25 mm2
    // is 5.641895835477563 mm across; 120 px = 12 mm.
    const QByteArray expected =
        "\xEF\xBB\xBF"
        "img_file_name\timg_rank\tobject_id\tobject_length_mm\tobject_area_mm2\tobject_esd_mm\t"
        "object_feret_mm\tobject_width_mm\tobject_x\tobject_y\tacq_id\tacq_replicate\t"
        "process_id\tprocess_px_per_mm\tprocess_software\tsample_id\n"
        "[t]\t[f]\t[t]\t[f]\t[f]\t[f]\t[f]\t[f]\t[f]\t[f]\t[t]\t[t]\t[t]\t[f]\t[t]\t[t]\n"
        "scan 01_7.png\t1\tscan 01_7\t10\t25\t5.641895835477563\t12\t2.5\t150.5\t30.25\t"
        "scan 01_R1\tR1\tscan 01_R1\t10\tlengthmeasure 9\tscan 01\n"
        "scan 01_8.png\t1\tscan 01_8\t\t\t\t\t\t150.5\t30.25\tscan 01\t\tscan 01\t\t"
        "lengthmeasure 9\tscan 01\n";
    EXPECT_EQ(tsv, expected);
    // The second line of the table gives a type for each column of the first, so both lists must
    // grow together.
    EXPECT_EQ(ecotaxaColumns().size(), ecotaxaTypes().size());
}

TEST(EcoTaxaTable, QuotesFieldsThatHoldATabALineEndOrAQuote) {
    // A comma separates nothing in a tab-separated table and needs no quotes.
    EXPECT_EQ(tsvField("R1, left"), "R1, left");
    EXPECT_EQ(tsvField("a\tb"), "\"a\tb\"");
    EXPECT_EQ(tsvField("two\nlines"), "\"two\nlines\"");
    EXPECT_EQ(tsvField("say \"hi\""), "\"say \"\"hi\"\"\"");
}

TEST(ZipArchive, RefusesASecondEntryOfOneNameAndAnAddAfterTheEnd) {
    ZipArchive zip;
    zip.add("a.png", "x", false);
    EXPECT_THROW(zip.add("a.png", "y", false), Error);
    // The refused duplicate must leave the archive usable: it can still be finished, and then
    // starts with the signature of a zip's local file header.
    const QByteArray bytes = zip.finish();
    EXPECT_TRUE(bytes.startsWith("PK\x03\x04"));
    EXPECT_THROW(zip.add("b.png", "z", false), Error);
}

TEST(EcoTaxaArchive, WritesNothingWithoutAnObjectWithAnOutline) {
    QTemporaryDir dir;
    const QString path = dir.filePath("ecotaxa.zip");
    // Three ways to have nothing to write: no objects, an object without an outline, and one with
    // an outline but no picture bytes.
    ObjectRow clicked = found("a.jpg", 1);
    clicked.outline.reset();
    for (const std::vector<EcoTaxaObject>& objects :
         {std::vector<EcoTaxaObject>{}, std::vector<EcoTaxaObject>{{clicked, "png"}},
          std::vector<EcoTaxaObject>{{found("a.jpg", 2), QByteArray()}}}) {
        try {
            writeEcoTaxaArchive(path, objects, "lengthmeasure 9");
            ADD_FAILURE() << "written without objects";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), noVignettesMessage(path));
        }
        EXPECT_FALSE(QFile::exists(path));
    }
}

TEST(EcoTaxaArchive, TwoObjectsOfOneNameAreRefusedByName) {
    QTemporaryDir dir;
    const QString path = dir.filePath("ecotaxa.zip");
    try {
        // The folder and the extension are not part of an object's name, so both pictures give a_1
        // and would claim the same entry.
        writeEcoTaxaArchive(path, {{found("a.jpg", 1), "1"}, {found("day2/a.jpeg", 1), "2"}}, "x");
        ADD_FAILURE() << "two objects a_1 written";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains("\"a_1\"")) << e.what();
        EXPECT_TRUE(e.message().contains(path)) << e.what();
    }
    EXPECT_FALSE(QFile::exists(path));
}

TEST(EcoTaxaArchive, AFailedWriteKeepsTheOldFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("ecotaxa.zip");
    writeFile(path, "old archive");
    std::vector<EcoTaxaObject> objects;
    // Fifty pictures of 1000 bytes are 50,000 bytes, well past the limit of 8192, so the write
    // breaks off part of the way through.
    for (int n = 1; n <= 50; ++n)
        objects.push_back({found("a.jpg", n), QByteArray(1000, char(n))});
    {
        // The inner scope ends the limit before the old file is read back and compared.
        FileSizeLimit limit(8192);
        ASSERT_TRUE(limit.active());
        try {
            writeEcoTaxaArchive(path, objects, "x");
            ADD_FAILURE() << "a write past the limit succeeded";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().startsWith("Cannot create file \"" + path + "\".")) << e.what();
        }
    }
    EXPECT_EQ(readFile(path), "old archive");
    // Also shows that no partly written second file stays behind in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"ecotaxa.zip"});
}

}  // namespace
