/*
 * Checks the CSV table of measured objects and the pieces it is built from: numbers as text,
 * quoted fields, derived sizes and the widest extent of an outline. Three sample rows, from a full
 * outline down to a bare counted click, are turned into expected lines worked out by hand. The
 * table must come out the same under any locale, and writing it either succeeds completely or
 * leaves the old file alone. The locale test changes settings of the whole process and has to
 * restore them before its checks.
 */
#include "files/objects_table.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>

#include "files/exact_number.h"
#include "files/feret_diameter.h"
#include "platform/error.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/printers.h"
#include "tests/support/test_files.h"

namespace {

TEST(ExactNumber, ShortestTextThatReadsBackTheSameDouble) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0.1, "0.1"},
        {120, "120"},
        {-2.5, "-2.5"},
        {1.0 / 3, "0.3333333333333333"},
        {50.0 / 12, "4.166666666666667"},
        {0.1 + 0.2, "0.30000000000000004"},  // 17 digits: the double next to 0.3
        {1e-7, "1e-07"},
        {1.2345678901234568e+20, "123456789012345683968"},  // plain is no longer: the exact value
        {1.2345678901234568e+22, "1.2345678901234568e+22"},
        {0.0, "0"},
        {-0.0, "0"},
    };
    // The shorter of plain and exponent form is used, and plain wins when it is no longer. For
    // 1.2345678901234568e+20 plain takes 21 characters against 22; at e+22 it would take 23
    // against 22, so the exponent form is chosen. Minus zero loses its sign.
    for (const Case& c : cases)
        EXPECT_EQ(exactNumber(c.value), QString::fromLatin1(c.text)) << c.text;
    // A value that is not finite, or not there at all, becomes an empty field and not a word such
    // as "nan" that a reader of the table would have to know.
    EXPECT_EQ(exactNumber(std::numeric_limits<double>::quiet_NaN()), QString());
    EXPECT_EQ(exactNumber(std::numeric_limits<double>::infinity()), QString());
    EXPECT_EQ(exactNumber(std::optional<double>()), QString());
}

TEST(ExactNumber, EveryTextReadsBackBitForBit) {
    // Sizes of all magnitudes the program makes, and the awkward ones between.
    quint64 state = 0x9e3779b97f4a7c15ull;
    for (int i = 0; i < 20000; ++i) {
        // A xorshift generator with a fixed start: each run tests the same 20,000 values, so a
        // failure can be repeated. The state must not start at 0, since these steps would then
        // give 0 for ever.
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        // The top 53 bits fill a double's precision exactly, giving a value from 0 up to but not
        // including 1.
        const double mantissa = double(state >> 11) / double(1ull << 53);
        // The exponent runs from -40 to 39, so the values lie below 2^39.
        const double value = std::ldexp(mantissa, int(state % 80) - 40);
        const QByteArray text = exactNumber(value).toLatin1();
        ASSERT_EQ(std::strtod(text.constData(), nullptr), value) << text.constData();
        // 24 characters is the longest a double needs: sign, 17 digits, point and a five-character
        // exponent such as e-308.
        ASSERT_LE(text.size(), 24) << text.constData();
    }
}

TEST(CsvField, QuotesOnlyWhatNeedsIt) {
    struct Case {
        QString text;
        QString field;
    };
    const Case cases[] = {
        {"R1", "R1"},
        {"", ""},
        {"scan 01.jpg", "scan 01.jpg"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\r", "\"cr\r\""},
        {"größe;x", "größe;x"},  // a semicolon is no separator here
    };
    // A comma, a quote, a line feed or a carriage return brings the quotes, and inner quotes are
    // doubled. Spaces alone do not.
    for (const Case& c : cases)
        EXPECT_EQ(csvField(c.text), c.field) << c.text.toStdString();
}

// A measured line without an outline: its area, width, disc, Feret and box fields must stay empty.
ObjectRow seriesRow() {
    ObjectRow r;
    r.picture = "scan 01.jpg";
    r.date = QDate(2026, 3, 14);
    r.replicate = "R2";
    r.number = 1;
    r.method = ObjectMethod::Series;
    r.start = QPointF(10, 20);
    r.end = QPointF(40, 60);
    r.lengthPx = 50;  // 3-4-5 triangle
    r.pxPerMm = 12;
    r.calibration = "preset Flatbed 300 dpi";
    return r;
}

ObjectRow outlineRow() {
    ObjectRow r;
    r.picture = "scan 01.jpg";
    r.date = QDate(2026, 3, 14);
    // The comma and the quotes force this field through the quoting when a whole line is built.
    r.replicate = "R1, \"left\"";
    r.number = 2;
    r.method = ObjectMethod::MeasureAll;
    r.start = QPointF(100.5, 30.25);
    r.end = QPointF(200.5, 30.25);
    r.lengthPx = 100;
    r.pxPerMm = 10;
    r.calibration = "ruler";
    r.outline = ObjectOutline{2500, 120, QRect(95, 10, 110, 41), QPointF(150, 30)};
    return r;
}

// A click has just a start point. The 14 fields between y1 and the date are empty, yet their
// commas must be written to keep the date in its column.
ObjectRow countingRow() {
    ObjectRow r;
    r.picture = "scan 01.jpg";
    r.date = QDate(2026, 3, 14);
    r.replicate = "R1";
    r.number = 3;
    r.method = ObjectMethod::Counting;
    r.start = QPointF(7, 8);
    return r;
}

// The expected lines are written out by hand: 50 px at 12 px/mm is 4.1666... mm; the outline's
// 2500 px at 10 px/mm are 25 mm2, its 100 px 10 mm, so 2.5 mm wide, a disc of 25 mm2 is
// 2 sqrt(25 / pi) = 5.641895835477563 mm across, and 120 px are 12 mm.
TEST(ObjectsTable, HeaderAndOneLinePerRowWithEmptyFieldsForWhatAnObjectLacks) {
    const QByteArray csv = objectsTableCsv({seriesRow(), outlineRow(), countingRow()});
    const QByteArray expected =
        "picture,replicate,number,method,x1,y1,x2,y2,length_px,length_mm,px_per_mm,calibration,"
        "area_mm2,width_mm,esd_mm,feret_mm,bbox_x,bbox_y,bbox_width,bbox_height,date\r\n"
        "scan 01.jpg,R2,1,series,10,20,40,60,50,4.166666666666667,12,preset Flatbed 300 dpi,"
        ",,,,,,,,2026-03-14\r\n"
        "scan 01.jpg,\"R1, \"\"left\"\"\",2,measure-all,100.5,30.25,200.5,30.25,100,10,10,ruler,"
        "25,2.5,5.641895835477563,12,95,10,110,41,2026-03-14\r\n"
        "scan 01.jpg,R1,3,counting,7,8,,,,,,,,,,,,,,,2026-03-14\r\n";
    EXPECT_EQ(csv, expected);
    // With no rows the text is the heading line alone; refusing an empty table is left to
    // writeObjectsTable.
    EXPECT_EQ(objectsTableCsv({}), objectsTableColumns().join(u',').toUtf8() + QByteArray("\r\n"));
}

TEST(ObjectsTable, WithoutACalibrationTheMillimetresAndItsNameAreEmpty) {
    ObjectRow r = outlineRow();
    // The row still says "ruler", but without a scale that name is left out as well. The fields in
    // pixels stay.
    r.pxPerMm.reset();
    const QByteArray csv = objectsTableCsv({r});
    EXPECT_TRUE(csv.endsWith(
        "2,measure-all,100.5,30.25,200.5,30.25,100,,,,,,,,95,10,110,41,2026-03-14\r\n"))
        << csv.constData();
    // A length of 0 has no width.
    r = outlineRow();
    // Width is area divided by length, here 25 mm2 by 0 mm, so it is left unset and not made
    // infinite. The area does not depend on the length and remains 25.
    r.lengthPx = 0;
    const ObjectSizes sizes = objectSizes(r);
    EXPECT_EQ(sizes.lengthMm, 0.0);
    EXPECT_FALSE(sizes.widthMm);
    EXPECT_EQ(sizes.areaMm2, 25.0);
}

TEST(ObjectsTable, DecimalPointAndIsoDateWhateverTheLocale) {
    // Taken before any locale is changed, as the text to compare with.
    const QByteArray inC = objectsTableCsv({seriesRow(), outlineRow()});
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const char* cBefore = std::setlocale(LC_ALL, nullptr);
    // Copied because a later setlocale call may overwrite the string it returned.
    const std::string saved = cBefore ? cBefore : "C";
    // Qt's default locale and the C library's are separate settings, and number formatting could
    // go through either, so both are made German.
    const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    const QByteArray inGerman = objectsTableCsv({seriesRow(), outlineRow()});
    std::setlocale(LC_ALL, saved.c_str());
    QLocale::setDefault(before);
    // Without the German locale on the machine the C half of the comparison would prove nothing,
    // so its absence is a failure.
    EXPECT_TRUE(german) << "scripts/setup makes de_DE.UTF-8";
    EXPECT_EQ(inGerman, inC);
    EXPECT_TRUE(inGerman.contains("4.166666666666667"));
}

TEST(ObjectsTable, WritesTheFileOnlyWithRowsAndKeepsTheOldOneWhenItCannot) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("objects.csv");

    try {
        writeObjectsTable(path, {});
        ADD_FAILURE() << "no rows must not be written";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), noObjectsMessage(path));
        EXPECT_TRUE(e.message().contains(path));
    }
    EXPECT_FALSE(QFile::exists(path));

    // This file is the old one that the failed write below must leave in place.
    writeObjectsTable(path, {seriesRow()});
    EXPECT_EQ(readFile(path), objectsTableCsv({seriesRow()}));

    // A write that fails half-way (even root cannot get round a file size limit): one error
    // naming the path and the reason, the old file as it was.
    const std::vector<ObjectRow> many(2000, outlineRow());
    {
        // One such row is over 100 bytes, so 2000 of them go far beyond 4096. The scope lifts the
        // limit before the file is read again.
        FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.active());
        try {
            writeObjectsTable(path, many);
            ADD_FAILURE() << "a write past the limit succeeded";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().startsWith("Cannot create file \"" + path + "\".")) << e.what();
            EXPECT_TRUE(e.message().contains("too large")) << e.what();
        }
    }
    EXPECT_EQ(readFile(path), objectsTableCsv({seriesRow()}));
    // The failed attempt must not leave a second file next to the table.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"objects.csv"});

    // A path whose folder is missing fails the same way, also for root.
    const QString missing = dir.filePath("no such folder/objects.csv");
    try {
        writeObjectsTable(missing, {seriesRow()});
        ADD_FAILURE() << "a missing folder was written";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().startsWith("Cannot create file \"" + missing + "\".")) << e.what();
    }
}

// Shapes drawn by hand: a 3 x 4 rectangle's diagonal is 5 (its inner points change nothing), a
// circle of radius 10 sampled every degree is 20 across, a segment is its length.
TEST(FeretDiameter, TheWidestTwoPointsOfTheOutline) {
    std::vector<QPointF> rectangle{{0, 0}, {3, 0}, {3, 4}, {0, 4}, {1, 1}, {2, 3}, {1.5, 0}};
    EXPECT_DOUBLE_EQ(feretDiameter(rectangle), 5);
    std::vector<QPointF> circle;
    for (int degree = 0; degree < 360; ++degree) {
        const double a = degree * std::numbers::pi / 180;
        // Each degree has its opposite 180 degrees on among the samples, so the full diameter of
        // 20 really occurs between two points.
        circle.emplace_back(50 + 10 * std::cos(a), 20 + 10 * std::sin(a));
    }
    EXPECT_NEAR(feretDiameter(circle), 20, 1e-12);
    EXPECT_DOUBLE_EQ(feretDiameter({{1, 1}, {4, 5}, {2.5, 3}}), 5);  // collinear
    // Points that coincide, or no points at all, have no extent: the result is 0 and not an error.
    EXPECT_DOUBLE_EQ(feretDiameter({{1, 1}, {1, 1}}), 0);
    EXPECT_DOUBLE_EQ(feretDiameter({}), 0);
}

}  // namespace
