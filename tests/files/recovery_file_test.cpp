#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "files/recovery_file.h"
#include "platform/atomic_file.h"
#include "tests/support/printers.h"
#include "tests/support/records.h"
#include "tests/support/test_files.h"

using namespace std::string_view_literals;

namespace {

const QDateTime kStarted(QDate(2026, 12, 22), QTime(10, 39, 47));

// Lets the event loop run until `done` holds, for at most 10 s: long enough for any machine, so
// that what is checked is the outcome, not the speed.
template <typename F>
bool eventually(F&& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 10000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Standard error, as the program writes it while this lives.
class StandardError {
public:
    StandardError() {
        std::fflush(stderr);
        saved_ = dup(2);
        file_ = std::tmpfile();
        dup2(fileno(file_), 2);
    }
    ~StandardError() {
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        std::fclose(file_);
    }
    QByteArray text() const {
        std::fflush(stderr);
        std::rewind(file_);
        QByteArray out;
        char buffer[256];
        while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, file_))
            out.append(buffer, static_cast<qsizetype>(n));
        return out;
    }

private:
    int saved_ = -1;
    std::FILE* file_ = nullptr;
};

// The measurement file of `records` on 22/12/2026 for /scans/a.jpg.
MeasurementFileContent measured(std::vector<tanimal> records,
                                TextEncoding encoding = TextEncoding::Ansi,
                                const QString& separator = u"."_qs) {
    return {u"22/12/2026"_qs, u"/scans/a.jpg"_qs, std::move(records), separator, encoding};
}

const QByteArray kHead = "22/12/2026\r\n/scans/a.jpg\r\n";

class Recovery : public ::testing::Test {
protected:
    QString folder() const { return dir.filePath(QStringLiteral("state/lengthmeasure")); }

    QTemporaryDir dir;
    std::optional<MeasurementFileContent> content;
    int asked = 0;
    RecoveryFile::Content give = [this] {
        ++asked;
        return content;
    };
};

TEST_F(Recovery, NamedAfterTheRunsStartAndWrittenSoonAfterAChange) {
    RecoveryFile file(folder(), kStarted, give);
    EXPECT_EQ(file.path(), folder() + QStringLiteral("/measurement-2026-12-22_10-39-47_%1.csv")
                                          .arg(QCoreApplication::applicationPid()));
    content = measured({record(u"R1"_qs, 25, 1.04)}, TextEncoding::Ansi, u","_qs);
    EXPECT_FALSE(QFile::exists(file.path()));  // nothing before the first change

    file.changed();
    EXPECT_FALSE(QFile::exists(file.path()));  // not in the click itself
    ASSERT_TRUE(eventually([&] { return QFile::exists(file.path()); }));
    // The measurement file's lines, the separator it was given (not the one in force now).
    EXPECT_EQ(readFile(file.path()),
              kHead + "Counts:;1\r\nNumber;Replicate;Pixels;Size [mm];\r\n0;R1;25;1,04\r\n");
    EXPECT_EQ(asked, 1);

    // Many changes in a row make one write.
    content = measured({record(u"R1"_qs, 25, 0), record(u"R2"_qs, 30, 0)});
    for (int i = 0; i < 50; ++i)
        file.changed();
    ASSERT_TRUE(eventually([&] { return readFile(file.path()).contains("\r\n1;R2;30;0\r\n"); }));
    EXPECT_EQ(asked, 2);
}

TEST_F(Recovery, InTheEncodingItIsGiven) {
    RecoveryFile file(folder(), kStarted, give);
    content = measured({record(u"Ä€"_qs, 7, 0)}, TextEncoding::Utf16LE);
    file.changed();
    file.flush();
    const QByteArray written = readFile(file.path());
    EXPECT_TRUE(
        written.startsWith("\xFF\xFE"
                           "2\0"
                           "2\0"));
    EXPECT_TRUE(
        written.endsWith(bytes("0\0;\0\xC4\0\xAC\x20;\0"
                               "7\0;\0"
                               "0\0\r\0\n\0"sv)));
}

TEST_F(Recovery, WhatChangedLastIsWrittenWhenItGoes) {
    QString path;
    {
        RecoveryFile file(folder(), kStarted, give);
        path = file.path();
        content = measured({record(u"last"_qs, 1, 0)});
        file.changed();
    }
    EXPECT_TRUE(readFile(path).endsWith("0;last;1;0\r\n"));
}

TEST_F(Recovery, NothingIsWrittenWhileThereIsNothingToKeep) {
    RecoveryFile file(folder(), kStarted, give);
    file.changed();
    file.flush();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(QDir(folder()).exists());
}

// The newest runs' files stay, this one's among them; nothing else in the folder is touched.
TEST_F(Recovery, KeepsTheLastRunsFiles) {
    ASSERT_TRUE(QDir().mkpath(folder()));
    for (int day = 1; day <= 12; ++day) {
        writeFile(folder() + QStringLiteral("/measurement-2026-12-%1_08-00-00_100.csv")
                                 .arg(day, 2, 10, QLatin1Char('0')),
                  "old\r\n");
    }
    writeFile(folder() + QStringLiteral("/notes.txt"), "mine");
    RecoveryFile file(folder(), kStarted, give);
    content = measured({});
    file.changed();
    file.flush();

    const QStringList left = QDir(folder()).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(left.size(), RecoveryFile::kRunsKept + 1);
    EXPECT_EQ(left.first(), "measurement-2026-12-04_08-00-00_100.csv");
    EXPECT_TRUE(left.contains(u"notes.txt"_qs));
    EXPECT_TRUE(left.contains(QFileInfo(file.path()).fileName()));
}

// A folder that cannot be made is said once on standard error; nothing is thrown, and the next
// writes go on trying without saying it again.
TEST_F(Recovery, AFolderThatCannotBeWrittenIsNotedOnceAndNothingStops) {
    writeFile(dir.filePath(QStringLiteral("state")), "a file where the folder would be");
    const StandardError err;
    RecoveryFile file(folder(), kStarted, give);
    content = measured({});
    for (int i = 0; i < 3; ++i) {
        file.changed();
        EXPECT_NO_THROW(file.flush());
    }
    EXPECT_EQ(asked, 3);
    const QByteArray said = err.text();
    EXPECT_EQ(said.count("not kept for recovery"), 1) << said.toStdString();
    EXPECT_TRUE(said.contains(QFile::encodeName(file.path()))) << said.toStdString();
}

// What is measured is research data: the folder is its owner's alone, also when an earlier run
// left it open to others.
TEST_F(Recovery, TheFolderIsReadableByItsOwnerOnly) {
    for (const bool existed : {false, true}) {
        SCOPED_TRACE(existed ? "folder there before" : "folder made");
        QDir(folder()).removeRecursively();
        if (existed) {
            ASSERT_TRUE(QDir().mkpath(folder()));
            ASSERT_EQ(chmod(QFile::encodeName(folder()).constData(), 0755), 0);
        }
        RecoveryFile file(folder(), kStarted, give);
        content = measured({record(u"R1"_qs, 25, 0)});
        file.changed();
        file.flush();
        struct stat st {};
        ASSERT_EQ(stat(QFile::encodeName(folder()).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0700u);
    }
}

// AtomicFile's temporaries that writes killed before their rename left behind go with the old
// runs once stale; one that is still fresh may be another running instance's write in progress,
// and stays, and so does anything that only looks like one.
TEST_F(Recovery, RemovesStaleTemporariesOfKilledWritesWhenPruning) {
    ASSERT_TRUE(QDir().mkpath(folder()));
    const QDateTime now = QDateTime::currentDateTime();
    const qint64 stale = RecoveryFile::kStaleTemporarySeconds;
    struct Leftover {
        const char* name;
        qint64 ageSeconds;
        bool removed;
    };
    const Leftover leftovers[] = {
        {"measurement-2026-12-01_08-00-00_100.csv.qAcTzb", 2 * stale, true},
        {"measurement-2026-12-01_08-00-00_100.csv.a1B2c3", stale + 60, true},
        // Of a run whose file is long gone: the temporary is still this program's.
        {"measurement-2025-01-01_08-00-00_7.csv.ZZZZZZ", 100 * stale, true},
        {"measurement-2026-12-02_08-00-00_200.csv.XyZabc", 5, false},  // being written now
        {"measurement-2026-12-02_08-00-00_200.csv.XyZab", 2 * stale, false},
        {"measurement-2026-12-02_08-00-00_200.csv.XyZ-bc", 2 * stale, false},
        {"measurement-2026-12-02_08-00-00_200.csv.XyZabcd", 2 * stale, false},
        {"notes.txt.qAcTzb", 2 * stale, false},
        {"measurement-notes.txt.qAcTzb", 2 * stale, false},
    };
    for (const Leftover& l : leftovers) {
        const QString path = folder() + u'/' + QLatin1String(l.name);
        writeFile(path, "part of a measurement");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(now.addSecs(-l.ageSeconds), QFileDevice::FileModificationTime));
    }
    RecoveryFile file(folder(), kStarted, give);
    content = measured({});
    file.changed();
    file.flush();
    for (const Leftover& l : leftovers)
        EXPECT_EQ(QFile::exists(folder() + u'/' + QLatin1String(l.name)), !l.removed) << l.name;
    EXPECT_TRUE(QFile::exists(file.path()));
}

// Makes every later rename of this process (all its threads) end it at once, as a kill would.
bool killAtTheNextRename() {
    const std::vector<unsigned> renames = {
#ifdef __NR_rename
        __NR_rename,
#endif
        __NR_renameat, __NR_renameat2};
    std::vector<sock_filter> filter = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr))};
    const auto n = static_cast<unsigned char>(renames.size());
    for (unsigned char i = 0; i < n; ++i)  // a rename jumps to the last instruction
        filter.push_back(
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, renames[i], static_cast<unsigned char>(n - i), 0));
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS));
    sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_TSYNC, &program) == 0;
}

// A run killed while its second write renames the new file onto the old one: the old file stays
// whole, the new one is left beside it as AtomicFile's temporary, and a later run removes that
// once it is stale.
TEST_F(Recovery, AKillDuringTheRenameLeavesATemporaryThatALaterRunRemoves) {
    ASSERT_TRUE(QDir().mkpath(folder()));
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        RecoveryFile file(folder(), kStarted, give);
        content = measured({record(u"first"_qs, 1, 0)});
        file.changed();
        file.flush();
        if (!killAtTheNextRename())
            std::_Exit(2);
        content = measured({record(u"first"_qs, 1, 0), record(u"second"_qs, 2, 0)});
        file.changed();
        file.flush();
        std::_Exit(3);  // not killed
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended by itself with " << WEXITSTATUS(status);
    ASSERT_EQ(WTERMSIG(status), SIGSYS);

    const QString run = QStringLiteral("measurement-2026-12-22_10-39-47_%1.csv").arg(child);
    QStringList left = QDir(folder()).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(left.size(), 2) << left.join(u' ').toStdString();
    ASSERT_EQ(left[0], run);
    EXPECT_TRUE(readFile(folder() + u'/' + run).endsWith("0;first;1;0\r\n"));
    const QString temporary = left[1];
    EXPECT_EQ(AtomicFile::temporaryOf(temporary), run) << temporary.toStdString();
    EXPECT_TRUE(readFile(folder() + u'/' + temporary).endsWith("1;second;2;0\r\n"));

    // Pruned by a later run only once it is stale.
    const auto prune = [&](const QDateTime& started) {
        RecoveryFile later(folder(), started, give);
        content = measured({});
        later.changed();
        later.flush();
    };
    prune(kStarted.addSecs(60));
    EXPECT_TRUE(QFile::exists(folder() + u'/' + temporary)) << "fresh: maybe still written";
    QFile f(folder() + u'/' + temporary);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(
        QDateTime::currentDateTime().addSecs(-RecoveryFile::kStaleTemporarySeconds - 60),
        QFileDevice::FileModificationTime));
    f.close();
    prune(kStarted.addSecs(120));
    EXPECT_FALSE(QFile::exists(folder() + u'/' + temporary));
    EXPECT_TRUE(QFile::exists(folder() + u'/' + run)) << "the killed run's file stays";
}

TEST(RecoveryFolder, IsTheStateFolderOfTheUser) {
    const QByteArray saved = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", "/srv/state");
    EXPECT_EQ(RecoveryFile::defaultFolder(), "/srv/state/lengthmeasure");
    qputenv("XDG_STATE_HOME", "relative/state");  // not absolute: not to be used
    EXPECT_EQ(RecoveryFile::defaultFolder(), QDir::homePath() + u"/.local/state/lengthmeasure"_qs);
    qunsetenv("XDG_STATE_HOME");
    EXPECT_EQ(RecoveryFile::defaultFolder(), QDir::homePath() + u"/.local/state/lengthmeasure"_qs);
    if (!saved.isNull())
        qputenv("XDG_STATE_HOME", saved);
}

}  // namespace
