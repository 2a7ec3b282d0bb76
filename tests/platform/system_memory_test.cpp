/*
 * Checks the reading of available memory, first from fixed meminfo texts and then on the running
 * system. The table covers line order, a missing line end, large values and unusable lines. The
 * system test reads MemTotal through its own small parser, meminfoKib, and uses it as an upper
 * bound for availableMemoryBytes.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "platform/system_memory.h"

namespace {

struct MeminfoCase {
    const char* name;
    const char* text;
    qint64 bytes;
};

class MeminfoText : public ::testing::TestWithParam<MeminfoCase> {};

TEST_P(MeminfoText, GivesMemAvailableInBytes) {
    EXPECT_EQ(availableBytesFromMeminfo(GetParam().text), GetParam().bytes);
}

// The kB figure counts units of 1024 bytes: 9000000 kB gives 9216000000. A value of 0 is a valid
// answer, distinct from -1 for no usable value, and 12a4 is refused whole, not read as 12.
INSTANTIATE_TEST_SUITE_P(
    Texts, MeminfoText,
    ::testing::Values(
        // Total, free and available all differ: only the available memory counts.
        MeminfoCase{"AsTheKernelWritesIt",
                    "MemTotal:       16000000 kB\n"
                    "MemFree:         2000000 kB\n"
                    "MemAvailable:    9000000 kB\n"
                    "Buffers:          300000 kB\n"
                    "Cached:          6500000 kB\n",
                    9216000000},
        MeminfoCase{"AvailableFirst", "MemAvailable: 3 kB\nMemTotal: 5 kB\nMemFree: 4 kB\n", 3072},
        MeminfoCase{"LastLineWithoutLineEnd", "MemTotal: 50 kB\nMemFree: 20 kB\nMemAvailable: 7 kB",
                    7168},
        // Beyond 32 bits: 1 TiB.
        MeminfoCase{"LargeMachine",
                    "MemTotal: 2147483648 kB\nMemFree: 1000 kB\nMemAvailable: 1073741824 kB\n",
                    1099511627776},
        MeminfoCase{"NothingAvailable", "MemTotal: 8 kB\nMemFree: 8 kB\nMemAvailable: 0 kB\n", 0},
        // Kernels before 3.14 do not say.
        MeminfoCase{"NoAvailableLine", "MemTotal: 16000000 kB\nMemFree: 2000000 kB\n", -1},
        MeminfoCase{"NotANumber", "MemTotal: 16 kB\nMemAvailable: 12a4 kB\nMemFree: 2 kB\n", -1},
        MeminfoCase{"NoValue", "MemTotal: 16 kB\nMemAvailable:\nMemFree: 2 kB\n", -1},
        MeminfoCase{"Empty", "", -1}),
    [](const auto& info) { return std::string(info.param.name); });

// The kB value of `field` in this system's /proc/meminfo, or -1.
qint64 meminfoKib(const QByteArray& field) {
    QFile file(QStringLiteral("/proc/meminfo"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // The colon keeps a field from matching a longer name that begins alike. What follows is
        // trimmed and cut at the first blank, which drops the unit; a value that is no number
        // gives 0.
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

TEST(SystemMemory, IsWhatThisSystemHasAvailableNotItsTotal) {
    const qint64 total = meminfoKib("MemTotal");
    // Stops here on -1 and on 0, as the upper bound below would mean nothing.
    ASSERT_GT(total, 0);
    const qint64 bytes = availableMemoryBytes();
    EXPECT_GT(bytes, 0);
    EXPECT_EQ(bytes % 1024, 0);
    EXPECT_LT(bytes, total * 1024);
}

}  // namespace
