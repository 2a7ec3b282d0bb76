/*
 * Checks how a locale's short date pattern gets a four-digit year and how dates are then written
 * with it. withFourDigitYear is first tested alone, on pattern texts. The date test then feeds its
 * result into setLocaleFacts, whose stored facts dateToStr uses, so the facts must be set before
 * each date is written and put back at the end.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QLocale>

#include "platform/locale_facts.h"
#include "tests/support/printers.h"

namespace {

struct YearCase {
    const char* name;
    const char* pattern;
    const char* fourDigits;
};

class FourDigitYear : public ::testing::TestWithParam<YearCase> {};

TEST_P(FourDigitYear, KeepsOrderSeparatorsAndQuotedText) {
    EXPECT_EQ(withFourDigitYear(QString::fromUtf8(GetParam().pattern)),
              QString::fromUtf8(GetParam().fourDigits));
}

// Only a yy outside quotes is widened. Two quotes in a row are a literal quote and open no quoted
// part, so the yy after them still counts; a quote left open runs to the end of the pattern.
INSTANTIATE_TEST_SUITE_P(Patterns, FourDigitYear,
                         ::testing::Values(YearCase{"German", "dd.MM.yy", "dd.MM.yyyy"},
                                           YearCase{"UsEnglish", "M/d/yy", "M/d/yyyy"},
                                           YearCase{"YearFirst", "yy/MM/dd", "yyyy/MM/dd"},
                                           YearCase{"AlreadyFour", "dd/MM/yyyy", "dd/MM/yyyy"},
                                           YearCase{"Iso", "yyyy-MM-dd", "yyyy-MM-dd"},
                                           YearCase{"QuotedLetters", "d 'yy' yy", "d 'yy' yyyy"},
                                           YearCase{"EscapedQuote", "''yy", "''yyyy"},
                                           YearCase{"QuoteThatIsNotClosed", "yy 'yy", "yyyy 'yy"},
                                           YearCase{"NoYear", "dd.MM.", "dd.MM."}),
                         [](const auto& info) { return std::string(info.param.name); });

// Qt's own short formats carry two-digit years; the date line is written with four.
TEST(FourDigitYearDates, InTheLocalesOrder) {
    // Day 22 cannot pass for a month, so a swapped order shows in the text.
    const QDate date(2026, 12, 22);
    struct Case {
        const char* locale;
        bool twoDigits;  // in Qt's own short format
        const char* expected;
    };
    const Case cases[] = {{"de_DE", true, "22.12.2026"},
                          {"en_US", true, "12/22/2026"},
                          {"en_GB", false, "22/12/2026"}};
    for (const auto& [name, twoDigits, expected] : cases) {
        const QLocale locale{QString::fromLatin1(name)};
        // Guards the premise of the row: a format that already had yyyy would not show any
        // widening.
        ASSERT_EQ(locale.dateFormat(QLocale::ShortFormat).contains(u"yyyy"_qs), !twoDigits) << name;
        setLocaleFacts(
            {QStringLiteral("."), withFourDigitYear(locale.dateFormat(QLocale::ShortFormat))});
        EXPECT_EQ(dateToStr(date), QString::fromLatin1(expected)) << name;
    }
    setLocaleFacts(readSystemLocaleFacts());
}

}  // namespace
