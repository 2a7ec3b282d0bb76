// The recovery file as the running program keeps it: from the first record on, the same bytes
// "Save Measurement" would write, following every click taken back.

#include <QDir>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTest>
#include <QThread>
#include <QTimer>

#include "files/recovery_file.h"
#include "platform/locale_facts.h"
#include "tests/gui/app_fixture.h"
#include "tests/support/test_files.h"

namespace {

// Whether the program has written its recovery file yet, looked at while the event loop is kept
// busy: each event it is told of takes a millisecond more than it would, so that a queue of a few
// thousand keeps the loop busy for seconds on any machine. Notes when the file was first seen
// (temporaries of a write in progress do not count).
class BusyWatch : public QObject {
public:
    explicit BusyWatch(QString folder) : folder_(std::move(folder)) { clock_.start(); }

    // One more event handled now.
    void handled() {
        ++events;
        if (seenAt < 0 &&
            !QDir(folder_).entryList({QStringLiteral("*.csv")}, QDir::Files).isEmpty()) {
            seenAt = clock_.elapsed();
            seenAtEvent = events;
        }
        QThread::msleep(1);
    }
    qint64 now() const { return clock_.elapsed(); }

    int events = 0;
    qint64 seenAt = -1;
    int seenAtEvent = 0;

private:
    QString folder_;
    QElapsedTimer clock_;
};

// Counts the presses the image control is about to handle, for a BusyWatch.
class PressWatch : public BusyWatch {
public:
    using BusyWatch::BusyWatch;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonPress) {
            if (events == 0)
                firstPressAt = now();
            handled();
        }
        return false;
    }
    qint64 firstPressAt = -1;
};

// Events of no meaning to the program, which keep the loop busy.
class BusyReceiver : public BusyWatch {
public:
    using BusyWatch::BusyWatch;
    bool event(QEvent* e) override {
        if (e->type() != QEvent::User)
            return BusyWatch::event(e);
        handled();
        return true;
    }
};

void postPress(QWidget* control, QPoint at) {
    const QPointF global = control->mapToGlobal(QPointF(at));
    QCoreApplication::postEvent(
        control, new QMouseEvent(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton,
                                 Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(
        control, new QMouseEvent(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton,
                                 Qt::NoButton, Qt::NoModifier));
}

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
    // Objects of the given lengths in a series measurement begun as after a picture loaded, at 12
    // pixels per millimetre.
    void calibratedSeries(std::initializer_list<int> lengths) {
        Form1->Seriesmeasurment();
        theMeasurement().mklick = 1;
        theMeasurement().std = true;
        theMeasurement().standard.length = 12;
        series(lengths);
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

// Taking back the last record leaves the file as "Save Measurement" writes it then: the list's
// first record as it was before it (empty in the run's first measurement), not the record taken
// back. Redo brings the record back into the file.
TEST_F(Recovery, FollowsUndoDownToNoRecordAndRedoBack) {
    loadPicture(writeFile(QStringLiteral("scan.jpg"), gradientJpeg(400, 300)));
    Form1->Seriesmeasurment();
    series({120});
    const QByteArray one = saveMeasurement();
    ASSERT_TRUE(
        one.endsWith("\r\nCounts:;1\r\nNumber;Replicate;Pixels;Size [mm];\r\n0;R1;120;0\r\n"))
        << one.toStdString();
    const QString file = written(one);
    ASSERT_FALSE(file.isEmpty()) << "the recovery file never held the record";

    Form1->UndoClick->trigger();
    const QByteArray none = saveMeasurement();
    ASSERT_TRUE(none.endsWith("\r\nCounts:;1\r\nNumber;Replicate;Pixels;Size [mm];\r\n0;;0;0\r\n"))
        << none.toStdString();
    EXPECT_EQ(written(none), file)
        << "the recovery file still holds " << readFile(file).toStdString();

    Form1->RedoClick->trigger();
    EXPECT_EQ(written(one), file);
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
    calibratedSeries({50, 25});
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

// Run by CTest under LC_ALL=de_DE.UTF-8 as well. The system's settings changing changes what
// "Save Measurement" writes (the date, the decimal separator), and the file follows it with no
// click in between.
TEST_F(Recovery, FollowsTheSystemsSettingsWhenTheyChange) {
    if (qgetenv("LC_ALL") != "de_DE.UTF-8")
        GTEST_SKIP() << "runs under LC_ALL=de_DE.UTF-8";
    calibratedSeries({50});
    const QByteArray before = saveMeasurement();
    ASSERT_TRUE(before.endsWith("\r\n0;R1;50;4.17\r\n"));
    const QString file = written(before);
    ASSERT_FALSE(file.isEmpty());

    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(qApp, &change);
    const QByteArray after = saveMeasurement();
    ASSERT_TRUE(after.endsWith("\r\n0;R1;50;4,17\r\n"));
    EXPECT_EQ(written(after), file) << readFile(file).toStdString();
}

// Presses queued faster than they are handled (a flood of input, a machine that stalled) keep
// the event loop from ever being idle until the last is handled: the file is written within a
// second of the first record all the same, while the queue is still long. In series mode at the
// phase of start-up, the first press completes a record.
TEST_F(Recovery, WrittenWithinASecondWhileQueuedPressesKeepTheLoopBusy) {
    Form1->Seriesmeasurment();
    PressWatch watch(recoveryFolder());
    Form2->Image1->installEventFilter(&watch);
    constexpr int kPresses = 2000;  // 2 s at the very least
    for (int i = 0; i < kPresses; ++i)
        postPress(Form2->Image1, QPoint(10 + i % 300, 10 + i / 300));
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch.events == kPresses; }, 120000));
    ASSERT_GT(watch.seenAt, 0) << "not written while " << kPresses << " presses were queued";
    EXPECT_LT(watch.seenAtEvent, kPresses / 2);
    EXPECT_LE(watch.seenAt - watch.firstPressAt, 1000);
    EXPECT_EQ(theMeasurement().number, kPresses / 2);
    EXPECT_FALSE(written(saveMeasurement()).isEmpty()) << "the file did not follow to the end";
}

// The same when the loop is kept busy by anything else: a record, then thousands of queued events
// that have nothing to do with the measurement.
TEST_F(Recovery, WrittenWithinASecondWhateverKeepsTheLoopBusy) {
    Form1->Seriesmeasurment();
    BusyReceiver busy(recoveryFolder());
    constexpr int kEvents = 2000;
    click(10, 10);  // a record, and the next event loop is busy from the start
    for (int i = 0; i < kEvents; ++i)
        QCoreApplication::postEvent(&busy, new QEvent(QEvent::User));
    ASSERT_TRUE(QTest::qWaitFor([&] { return busy.events == kEvents; }, 120000));
    ASSERT_GT(busy.seenAt, 0) << "not written while " << kEvents << " events were queued";
    EXPECT_LT(busy.seenAtEvent, kEvents / 2);
    EXPECT_LE(busy.seenAt, 1000);
}

}  // namespace
