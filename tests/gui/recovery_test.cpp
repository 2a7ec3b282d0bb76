// The recovery file as the running program keeps it: from the first record on, the same bytes
// "Save Measurement" would write, following every click taken back.

#include <QDir>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include "files/recovery_file.h"
#include "platform/locale_facts.h"
#include "tests/gui/app_fixture.h"
#include "tests/support/test_files.h"

namespace {

class Recovery : public AppFixture {
protected:
    // The one recovery file of this run, once the program has written it ("" if it never does
    // within 10 s: long enough for any machine, so that the outcome is checked, not the speed).
    QString written(const QByteArray& expected) {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            const QStringList files = QDir(recoveryFolder()).entryList(QDir::Files);
            if (files.size() == 1) {
                const QString file = QDir(recoveryFolder()).filePath(files.first());
                if (readFile(file) == expected)
                    return file;
            }
            if (clock.elapsed() > 10000)
                return {};
            QTest::qWait(20);
        }
    }
};

TEST_F(Recovery, HoldsWhatSaveMeasurementWouldWriteAndFollowsUndo) {
    loadPicture(writeFile(QStringLiteral("scan.jpg"), gradientJpeg(400, 300)));
    Form1->Seriesmeasurment();
    QTest::qWait(2 * RecoveryFile::kDelayMs);
    EXPECT_FALSE(QDir(recoveryFolder()).exists()) << "nothing to keep before a record";

    series({30, 40, 50});
    const QByteArray three = saveMeasurement();
    ASSERT_TRUE(three.contains("\r\nCounts:;3\r\n"));
    const QString file = written(three);
    ASSERT_FALSE(file.isEmpty()) << "the recovery file never held the three records";

    Form1->UndoClick->trigger();
    EXPECT_FALSE(written(saveMeasurement()).isEmpty());
    EXPECT_TRUE(readFile(file).contains("\r\nCounts:;2\r\n"));
}

// With scanner.txt in UTF-16, the measurement file and its recovery copy are UTF-16 too.
class RecoveryUtf16 : public Recovery {
protected:
    std::optional<QByteArray> scannerFile() const override {
        return QByteArray(
            "\xFF\xFE"
            "F\0;\0"
            "2\0"
            "4\0\r\0\n\0",
            14);
    }
};

TEST_F(RecoveryUtf16, InTheEncodingOfTheMeasurementFile) {
    Form1->Seriesmeasurment();
    theMeasurement().mklick = 1;
    series({25});
    const QByteArray saved = saveMeasurement();
    ASSERT_TRUE(saved.startsWith("\xFF\xFE"));
    EXPECT_FALSE(written(saved).isEmpty());
}

// Leaving the program writes what changed last at once.
TEST_F(Recovery, WhatChangedLastIsKeptWhenTheProgramEnds) {
    Form1->Seriesmeasurment();
    theMeasurement().mklick = 1;
    series({25, 35});
    const QByteArray saved = saveMeasurement();
    const QString folder = recoveryFolder();
    stop();
    const QStringList files = QDir(folder).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(readFile(QDir(folder).filePath(files.first())), saved);
}

// Clicks that record nothing (no mode chosen, no picture) leave nothing worth keeping: no file,
// and no folder either, also once the program ends.
TEST_F(Recovery, ClicksThatRecordNothingMakeNoFile) {
    for (int i = 0; i < 5; ++i)
        click(10 + 20 * i, 10);
    ASSERT_EQ(theMeasurement().anzahl_klicks, 5);
    ASSERT_TRUE(theMeasurement().animals.empty());
    const QString folder = recoveryFolder();
    stop();
    EXPECT_FALSE(QDir(folder).exists());
}

// With a decimal comma in force the recovery file has the sizes as "Save Measurement" writes
// them, comma and all.
TEST_F(Recovery, WithADecimalCommaInForceHoldsWhatSaveMeasurementWrites) {
    setLocaleFacts(LocaleFacts{QStringLiteral(","), QStringLiteral("dd.MM.yyyy")});
    Form1->Seriesmeasurment();
    theMeasurement().mklick = 1;
    theMeasurement().std = true;
    theMeasurement().standard.length = 12;
    series({50, 25});
    const QByteArray saved = saveMeasurement();
    ASSERT_TRUE(saved.contains("\r\n0;R1;50;4,17\r\n1;R1;25;2,08\r\n")) << saved.toStdString();
    EXPECT_FALSE(written(saved).isEmpty())
        << "the recovery file differs from " << saved.toStdString();
}

// Clicks that keep coming faster than the recovery file's delay do not put it off: it is written
// within a second of the first record (a deadline the first change sets, not a timer every change
// starts again). The clicks come every 100 ms from the event loop, as a quick hand's do; the second
// is counted in them. In series mode at the phase of start-up, the first click completes a record.
TEST_F(Recovery, WrittenWithinASecondWhileClicksKeepComing) {
    Form1->Seriesmeasurment();
    int clicks = 0;
    int clicksWhenWritten = 0;
    QTimer hand;
    hand.setInterval(100);
    QObject::connect(&hand, &QTimer::timeout, Form2, [&] {
        if (!QDir(recoveryFolder()).entryList(QDir::Files).isEmpty()) {
            clicksWhenWritten = clicks;
            hand.stop();
            return;
        }
        if (clicks == 40) {
            hand.stop();
            return;
        }
        click(10 + clicks, 10);
        ++clicks;
    });
    hand.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !hand.isActive(); }, 20000));
    ASSERT_GT(clicksWhenWritten, 0) << "not written while " << clicks << " clicks kept coming";
    EXPECT_LE(clicksWhenWritten, 10);
}

}  // namespace
