// The statistics as text: rounding to hundredths, the fields of a row, and the tab-separated text
// Copy Statistics puts on the clipboard, with a full stop and with a comma.

#include <gtest/gtest.h>

#include <QByteArray>
#include <string>
#include <vector>

#include "platform/locale_facts.h"
#include "statistics/statistics_text.h"
#include "tests/support/printers.h"

namespace {

struct RoundCase {
    const char* name;
    double value;
    double rounded;
};

class Rounding : public ::testing::TestWithParam<RoundCase> {};

TEST_P(Rounding, ToHundredths) {
    EXPECT_EQ(roundToHundredths(GetParam().value), GetParam().rounded) << GetParam().value;
}

INSTANTIATE_TEST_SUITE_P(
    Values, Rounding,
    ::testing::Values(RoundCase{"Down", 12.909944487358056, 12.91}, RoundCase{"Whole", 25, 25},
                      RoundCase{"Zero", 0, 0},
                      // Stored just below the half, read as written: a half.
                      RoundCase{"HalfAsWritten", 2.675, 2.68},
                      // Halves go to the even hundredth.
                      RoundCase{"HalfToEvenDown", 0.125, 0.12},
                      RoundCase{"HalfToEvenUp", 0.375, 0.38}, RoundCase{"HalfToEvenOne", 1.005, 1},
                      RoundCase{"HalfUp", 1.015, 1.02}, RoundCase{"Negative", -2.675, -2.68},
                      RoundCase{"BelowAThousandth", 0.0004, 0},
                      RoundCase{"HalfAHundredth", 0.005, 0},
                      RoundCase{"JustOverHalfAHundredth", 0.0051, 0.01},
                      RoundCase{"Large", 123456.789, 123456.79}, RoundCase{"Huge", 1.5e15, 1.5e15}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StatisticText, RoundedAsWrittenInTheGeneralFormat) {
    // Halves as written, to the even hundredth: 1.015 is stored as 1.01499999..., 8.345 as
    // 8.34500000...1; times 100 and rounded they would give 1.01 and 8.35.
    EXPECT_EQ(statisticText(1.015, QStringLiteral(".")), "1.02");
    EXPECT_EQ(statisticText(8.345, QStringLiteral(".")), "8.34");
    EXPECT_EQ(statisticText(-1.015, QStringLiteral(",")), "-1,02");
    EXPECT_EQ(statisticText(12.909944487358056, QStringLiteral(".")), "12.91");
    EXPECT_EQ(statisticText(25, QStringLiteral(".")), "25");
    EXPECT_EQ(statisticText(0.004, QStringLiteral(".")), "0");
    EXPECT_EQ(statisticText(0.5, QStringLiteral(",")), "0,5");
}

// R1: 10, 20, 30, 40; R2: one record of 7; All: 7, 10, 20, 30, 40, whose mean is 107 / 5 = 21.4
// and whose squared deviations 207.36 + 129.96 + 1.96 + 73.96 + 345.96 = 759.2 give an SD of
// sqrt(759.2 / 4) = 13.7768.
std::vector<Summary> handRows() {
    const std::vector<double> r1{10, 20, 30, 40}, r2{7}, all{7, 10, 20, 30, 40};
    return {summarize(QStringLiteral("R1"), r1), summarize(QStringLiteral("R2"), r2),
            summarize(QStringLiteral("All"), all)};
}

const char* const kFullStopText =
    "Replicate\tn\tMean\tSD\tMedian\tMin\tMax\n"
    "R1\t4\t25\t12.91\t25\t10\t40\n"
    "R2\t1\t7\t\t7\t7\t7\n"
    "All\t5\t21.4\t13.78\t20\t7\t40\n";

const char* const kCommaText =
    "Replicate\tn\tMean\tSD\tMedian\tMin\tMax\n"
    "R1\t4\t25\t12,91\t25\t10\t40\n"
    "R2\t1\t7\t\t7\t7\t7\n"
    "All\t5\t21,4\t13,78\t20\t7\t40\n";

TEST(StatisticsText, HeaderThenOneLinePerRow) {
    EXPECT_EQ(statisticsText(handRows(), QStringLiteral(".")), kFullStopText);
}

TEST(StatisticsText, TheLocalesDecimalSeparator) {
    EXPECT_EQ(statisticsText(handRows(), QStringLiteral(",")), kCommaText);
}

TEST(StatisticsText, NoRowsIsTheHeaderAlone) {
    EXPECT_EQ(statisticsText({}, QStringLiteral(".")),
              "Replicate\tn\tMean\tSD\tMedian\tMin\tMax\n");
}

TEST(StatisticsText, SizesInMillimetres) {
    // 1.25 and 2.5 mm: mean and median 1.875, written 1.88; SD 0.883883..., written 0.88.
    const std::vector<double> sizes{1.25, 2.5};
    const std::vector<Summary> rows{summarize(QStringLiteral("X7"), sizes)};
    EXPECT_EQ(statisticsText(rows, QStringLiteral(",")),
              QStringLiteral("Replicate\tn\tMean\tSD\tMedian\tMin\tMax\n"
                             "X7\t2\t1,88\t0,88\t1,88\t1,25\t2,5\n"));
}

TEST(StatisticsText, ALabelWithTabsStaysOneField) {
    const std::vector<double> v{3};
    const std::vector<Summary> rows{summarize(QStringLiteral("a\tb\nc"), v)};
    EXPECT_EQ(statisticsText(rows, QStringLiteral(".")),
              QStringLiteral("Replicate\tn\tMean\tSD\tMedian\tMin\tMax\n"
                             "a b c\t1\t3\t\t3\t3\t3\n"));
}

// Run by CTest with LC_ALL=C and with LC_ALL=de_DE.UTF-8: the separator the program reads from
// the system.
TEST(StatisticsTextInTheSystemLocale, UsesTheSystemsSeparator) {
    const QByteArray locale = qgetenv("LC_ALL");
    if (locale != "C" && locale != "de_DE.UTF-8")
        GTEST_SKIP() << "runs under LC_ALL=C and LC_ALL=de_DE.UTF-8";
    const QString separator = readSystemLocaleFacts().decimalSeparator;
    EXPECT_EQ(statisticsText(handRows(), separator), locale == "C" ? kFullStopText : kCommaText);
}

}  // namespace
