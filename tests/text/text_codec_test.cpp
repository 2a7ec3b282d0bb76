/*
 * Checks decodeText and encodeText against each other and against literal bytes, for ANSI
 * (Windows-1252), UTF-8 and both UTF-16 byte orders. Two parameterised tables pin single
 * conversions in each direction, with byte order marks, broken input and lone surrogates among
 * them. The ANSI tests then run through all 256 byte values, taking the expected characters from a
 * table kept here, so a mistake in the codec's own mapping cannot hide. The round trips at the end
 * feed encoded output back into the decoder. Decoding tests start the reported encoding at a wrong
 * value, so a decoder that never sets it is noticed.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "platform/text_codec.h"
#include "tests/support/printers.h"
#include "tests/support/test_files.h"

using namespace std::string_view_literals;
using namespace Qt::StringLiterals;

namespace {

// Appends one UTF-16 code unit at a time with no validation, so a case can hold what a text
// literal cannot safely spell: a lone 0xD800, a NUL or a leading U+FEFF.
QString units(std::initializer_list<char16_t> u) {
    QString s;
    for (char16_t c : u)
        s.append(QChar(c));
    return s;
}

// Lets a failed comparison print a word instead of a number. The switch has no default, so a
// compiler that warns about unhandled enumerators will point here when one is added; the "?" is
// reached only by a value outside those listed.
const char* encodingName(TextEncoding e) {
    switch (e) {
        case TextEncoding::Ansi:
            return "Ansi";
        case TextEncoding::Utf8:
            return "Utf8";
        case TextEncoding::Utf16LE:
            return "Utf16LE";
        case TextEncoding::Utf16BE:
            return "Utf16BE";
    }
    return "?";
}

// One row of the decoding table. `name` becomes part of the test's name, so it must be unique in
// its table and hold only letters, digits and underscores. `input` is a view with a length,
// because UTF-16 bytes and the NUL case contain zeros at which a plain C string would end.
struct DecodeCase {
    const char* name;
    std::string_view input;
    TextEncoding encoding;
    QString text;
};

class DecodeText : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeText, FindsTheEncodingAndTheText) {
    const DecodeCase& c = GetParam();
    // Starts from an encoding that differs from the expected one: Utf8 when Ansi is expected, Ansi
    // for the rest. A decodeText that left `found` alone would fail every row.
    TextEncoding found = c.encoding == TextEncoding::Ansi ? TextEncoding::Utf8 : TextEncoding::Ansi;
    const QString text = decodeText(bytes(c.input), &found);
    // One side is a string_view so that the characters are compared; two const char* would be
    // compared by address.
    EXPECT_EQ(encodingName(found), std::string_view(encodingName(c.encoding)));
    EXPECT_EQ(text, c.text);
}

// A hex escape swallows every hex digit after it, so literals are split where a letter such as
// "e", "a" or "b" follows: "\xDFe" would be one oversized escape. Printable bytes stand as
// characters. In Utf16LEBom, "=\xD8\0\xDE" is 3D D8 00 DE, the units D83D DE00, which make
// U+1F600. In Utf8InvalidByteReplaced, C3 lacks its second byte and becomes U+FFFD, while the "("
// after it is kept.
INSTANTIATE_TEST_SUITE_P(
    Files, DecodeText,
    ::testing::Values(
        DecodeCase{"Empty", ""sv, TextEncoding::Ansi, QString()},
        DecodeCase{"PlainAscii", "A;1\r\n"sv, TextEncoding::Ansi, u"A;1\r\n"_s},
        DecodeCase{"AnsiLatin1Range",
                   "Gr\xF6\xDF"
                   "e;5"sv,
                   TextEncoding::Ansi, u"Größe;5"_s},
        DecodeCase{"AnsiWindowsRange", "\x80\x8A\x9F\x85"sv, TextEncoding::Ansi,
                   units({0x20AC, 0x0160, 0x0178, 0x2026})},
        DecodeCase{"AnsiUndefinedBytesStandForThemselves",
                   "a\x81\x8D\x8F\x90\x9D"
                   "b"sv,
                   TextEncoding::Ansi, units({u'a', 0x81, 0x8D, 0x8F, 0x90, 0x9D, u'b'})},
        DecodeCase{"AnsiKeepsNul", "a\0b"sv, TextEncoding::Ansi, units({u'a', 0, u'b'})},
        // Without a mark UTF-8 is read as ANSI, mojibake and all.
        DecodeCase{"Utf8WithoutBomIsAnsi", "\xC3\xB6"sv, TextEncoding::Ansi, u"Ã¶"_s},
        DecodeCase{"PartialUtf8BomIsAnsi",
                   "\xEF\xBB"
                   "A"sv,
                   TextEncoding::Ansi, u"ï»A"_s},
        DecodeCase{"Utf8Bom",
                   "\xEF\xBB\xBF"
                   "Gr\xC3\xB6\xC3\x9F"
                   "e;5\xF0\x9F\x98\x80"sv,
                   TextEncoding::Utf8, u"Größe;5\U0001F600"_s},
        DecodeCase{"Utf8BomOnly", "\xEF\xBB\xBF"sv, TextEncoding::Utf8, QString()},
        DecodeCase{"Utf8SecondBomIsText",
                   "\xEF\xBB\xBF\xEF\xBB\xBF"
                   "a"sv,
                   TextEncoding::Utf8, units({0xFEFF, u'a'})},
        DecodeCase{"Utf8InvalidByteReplaced",
                   "\xEF\xBB\xBF"
                   "a\xC3(b;\xFF"
                   "c"sv,
                   TextEncoding::Utf8, units({u'a', 0xFFFD, u'(', u'b', u';', 0xFFFD, u'c'})},
        DecodeCase{"Utf16LEBom",
                   "\xFF\xFE"
                   "A\0\xE9\0=\xD8\0\xDE"sv,
                   TextEncoding::Utf16LE, u"Aé\U0001F600"_s},
        DecodeCase{"Utf16BEBom", "\xFE\xFF\0A\0\xE9\xD8=\xDE\0"sv, TextEncoding::Utf16BE,
                   u"Aé\U0001F600"_s},
        DecodeCase{"Utf16LEBomOnly", "\xFF\xFE"sv, TextEncoding::Utf16LE, QString()},
        DecodeCase{"Utf16LEOddByteDropped",
                   "\xFF\xFE"
                   "A\0B"sv,
                   TextEncoding::Utf16LE, u"A"_s},
        DecodeCase{"Utf16BEOddByteDropped", "\xFE\xFF\0A\0"sv, TextEncoding::Utf16BE, u"A"_s},
        DecodeCase{"Utf16LELoneSurrogatesKept",
                   "\xFF\xFE\0\xD8"
                   "a\0\0\xDC"sv,
                   TextEncoding::Utf16LE, units({0xD800, u'a', 0xDC00})},
        DecodeCase{"Utf16BELoneSurrogatesKept", "\xFE\xFF\xDC\0\0a\xD8\0"sv, TextEncoding::Utf16BE,
                   units({0xDC00, u'a', 0xD800})}),
    [](const auto& info) { return std::string(info.param.name); });

// E2 82 is the start of a three-byte sequence whose last byte is missing. Whether that yields one
// U+FFFD or two is left open; the test only demands that "ab" survives and that nothing but
// replacements follows.
TEST(DecodeText, Utf8CutOffAtTheEndLeavesReplacementsAfterTheValidText) {
    TextEncoding found = TextEncoding::Ansi;
    const QString text = decodeText(bytes("\xEF\xBB\xBF"
                                          "ab\xE2\x82"sv),
                                    &found);
    EXPECT_EQ(found, TextEncoding::Utf8);
    // Two letters and at least one replacement. Without this check, a decoder that silently
    // dropped the cut-off bytes would pass, since the loop below would have nothing to look at.
    ASSERT_GE(text.size(), 3);
    EXPECT_EQ(text.left(2), u"ab"_s);
    for (qsizetype i = 2; i < text.size(); ++i)
        EXPECT_EQ(text[i], QChar(0xFFFD)) << i;
}

// The encoding counterpart of DecodeCase; `name` and the length-carrying view follow the same
// rules.
struct EncodeCase {
    const char* name;
    QString text;
    TextEncoding encoding;
    std::string_view output;
};

class EncodeText : public ::testing::TestWithParam<EncodeCase> {};

// Compares the whole output, so the mark in front of the Unicode encodings and its absence for
// ANSI are checked too.
TEST_P(EncodeText, GivesTheBytes) {
    const EncodeCase& c = GetParam();
    EXPECT_EQ(encodeText(c.text, c.encoding), bytes(c.output));
}

// ANSI writes one "?" per character, not per code unit. In AnsiTwoHighSurrogatesThenPair, D800 has
// no partner and gives one "?", then D83D DE00 is taken as a pair and gives the second. U+0080 is
// also a "?", although the byte 0x80 exists: that byte belongs to U+20AC.
INSTANTIATE_TEST_SUITE_P(
    Files, EncodeText,
    ::testing::Values(
        EncodeCase{"AnsiEmptyHasNoBom", QString(), TextEncoding::Ansi, ""sv},
        EncodeCase{"AnsiLatin1Range", u"Größe;5\r\n"_s, TextEncoding::Ansi,
                   "Gr\xF6\xDF"
                   "e;5\r\n"sv},
        EncodeCase{"AnsiWindowsRange", units({0x20AC, 0x0160, 0x0178, 0x2026}), TextEncoding::Ansi,
                   "\x80\x8A\x9F\x85"sv},
        EncodeCase{"AnsiUndefinedBytesGoBack", units({0x81, 0x8D, 0x8F, 0x90, 0x9D}),
                   TextEncoding::Ansi, "\x81\x8D\x8F\x90\x9D"sv},
        EncodeCase{"AnsiUnrepresentableIsQuestionMark", u"a\u0101b"_s, TextEncoding::Ansi, "a?b"sv},
        EncodeCase{"AnsiEachUnrepresentableOnce", u"\u0101\u0416\u4E2D"_s, TextEncoding::Ansi,
                   "???"sv},
        EncodeCase{"AnsiOtherC1ControlsAreQuestionMarks", units({0x80, 0x9F}), TextEncoding::Ansi,
                   "??"sv},
        EncodeCase{"AnsiSurrogatePairIsOneCharacter", u"x\U0001F600y"_s, TextEncoding::Ansi,
                   "x?y"sv},
        EncodeCase{"AnsiLoneHighSurrogate", units({u'a', 0xD800, u'b'}), TextEncoding::Ansi,
                   "a?b"sv},
        EncodeCase{"AnsiLoneLowSurrogate", units({u'a', 0xDC00, u'b'}), TextEncoding::Ansi,
                   "a?b"sv},
        EncodeCase{"AnsiHighSurrogateAtTheEnd", units({u'a', 0xD83D}), TextEncoding::Ansi, "a?"sv},
        EncodeCase{"AnsiTwoHighSurrogatesThenPair", units({0xD800, 0xD83D, 0xDE00}),
                   TextEncoding::Ansi, "??"sv},
        EncodeCase{"AnsiKeepsNul", units({u'a', 0, u'b'}), TextEncoding::Ansi, "a\0b"sv},
        EncodeCase{"Utf8BomOnEmpty", QString(), TextEncoding::Utf8, "\xEF\xBB\xBF"sv},
        EncodeCase{"Utf8", u"Größe\U0001F600"_s, TextEncoding::Utf8,
                   "\xEF\xBB\xBF"
                   "Gr\xC3\xB6\xC3\x9F"
                   "e\xF0\x9F\x98\x80"sv},
        EncodeCase{"Utf8LoneSurrogatesAreReplacementCharacters",
                   units({0xD800, u'a', 0xDC00, u'b', 0xD83D}), TextEncoding::Utf8,
                   "\xEF\xBB\xBF\xEF\xBF\xBD"
                   "a\xEF\xBF\xBD"
                   "b\xEF\xBF\xBD"sv},
        EncodeCase{"Utf16LE", u"Aé\U0001F600"_s, TextEncoding::Utf16LE,
                   "\xFF\xFE"
                   "A\0\xE9\0=\xD8\0\xDE"sv},
        EncodeCase{"Utf16BE", u"Aé\U0001F600"_s, TextEncoding::Utf16BE,
                   "\xFE\xFF\0A\0\xE9\xD8=\xDE\0"sv},
        EncodeCase{"Utf16LEBomOnEmpty", QString(), TextEncoding::Utf16LE, "\xFF\xFE"sv},
        EncodeCase{"Utf16BEKeepsLoneSurrogate", units({0xDC00, u'a'}), TextEncoding::Utf16BE,
                   "\xFE\xFF\xDC\0\0a"sv}),
    [](const auto& info) { return std::string(info.param.name); });

// Windows-1252 as Windows has it, byte by byte: ASCII and Latin-1 stand for themselves; of
// 0x80-0x9F, 27 are typographic characters and the five the code page leaves undefined (0x81,
// 0x8D, 0x8F, 0x90, 0x9D) stand for the C1 control of their own number.
constexpr char16_t kWindows1252From80[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,   // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,   // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,   // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};  // 98-9F

// `byte` must be 0 to 255, not a sign-extended char. 0x80 takes entry 0 (U+20AC) and 0x9F entry 31
// (U+0178); outside that range the number is the character, so 0xE9 gives U+00E9.
char16_t windows1252(int byte) {
    return byte >= 0x80 && byte <= 0x9F ? kWindows1252From80[byte - 0x80] : char16_t(byte);
}

// The 256 bytes in order.
QByteArray allBytes() {
    QByteArray all;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
    // loop.
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    return all;
}

// The input starts with 00 01, which is no byte order mark, so it has to be read as ANSI.
TEST(AnsiTable, EveryByteDecodesToItsCharacter) {
    const QByteArray all = allBytes();
    TextEncoding found = TextEncoding::Utf8;
    const QString text = decodeText(all, &found);
    ASSERT_EQ(found, TextEncoding::Ansi);
    // Stops the test here if the length is off, since the loop indexes `text` up to 255.
    ASSERT_EQ(text.size(), 256);
    for (int b = 0; b < 256; ++b) {
        EXPECT_EQ(text[b].unicode(), windows1252(b)) << "byte 0x" << std::hex << b;
    }
}

// Encodes one character per call, so a failure names its byte. The expected array is built from a
// count and a value, which keeps byte 0 as an array of length one.
TEST(AnsiTable, EveryCharacterOfTheTableEncodesToItsByte) {
    for (int b = 0; b < 256; ++b) {
        EXPECT_EQ(encodeText(QString(QChar(windows1252(b))), TextEncoding::Ansi),
                  QByteArray(1, static_cast<char>(b)))
            << "byte 0x" << std::hex << b;
    }
}

// U+0080-U+009F are in the code page only as the five undefined bytes; every other C1 control is
// a character it lacks. U+00A0-U+00FF are Latin-1, byte for byte.
TEST(AnsiTable, U0080ToU00FFAreWrittenAsTheCodePageHasThem) {
    QString text;
    for (char16_t c = 0x80; c <= 0xFF; ++c)
        text.append(QChar(c));
    QByteArray expected = bytes(
        "?\x81???????????\x8D?\x8F"   // U+0080-U+008F
        "\x90????????????\x9D??"sv);  // U+0090-U+009F
    // Guards the hand-counted question marks above: one too many or too few would shift all the
    // bytes compared after it.
    ASSERT_EQ(expected.size(), 32);
    for (int b = 0xA0; b <= 0xFF; ++b)
        expected.append(static_cast<char>(b));
    EXPECT_EQ(encodeText(text, TextEncoding::Ansi), expected);
}

// Needs no table: it holds only if no two bytes share a character and none but 0x3F is written as
// "?".
TEST(AnsiRoundTrip, EveryByteReadsAndWritesBackUnchanged) {
    const QByteArray all = allBytes();
    TextEncoding found = TextEncoding::Utf8;
    const QString text = decodeText(all, &found);
    ASSERT_EQ(found, TextEncoding::Ansi);
    EXPECT_EQ(text.size(), 256);
    EXPECT_EQ(encodeText(text, TextEncoding::Ansi), all);
}

TEST(UnicodeRoundTrip, EachUnicodeEncodingReadsBackWhatItWrote) {
    // Covers UTF-8 sequences of one to four bytes and a surrogate pair in UTF-16. The "x" after
    // the NUL shows that text beyond it is not cut off. ANSI stays out of the loop because U+4E2D
    // and U+1F600 would come back as "?".
    const QString text = u"Größe;5\r\n\u20AC\u4E2D\U0001F600\r\n"_s + QChar(0) + u"x"_s;
    for (TextEncoding e : {TextEncoding::Utf8, TextEncoding::Utf16LE, TextEncoding::Utf16BE}) {
        TextEncoding found = TextEncoding::Ansi;
        EXPECT_EQ(decodeText(encodeText(text, e), &found), text) << encodingName(e);
        EXPECT_EQ(found, e) << encodingName(e);
    }
}

// A text that starts with U+FEFF must not lose it to the mark check on the way back.
TEST(UnicodeRoundTrip, LeadingByteOrderMarkCharacterSurvives) {
    // In UTF-8 the encoded bytes begin EF BB BF EF BB BF 61: the first three are the mark, the
    // next three the character that has to come back.
    const QString text = units({0xFEFF, u'a'});
    for (TextEncoding e : {TextEncoding::Utf8, TextEncoding::Utf16LE, TextEncoding::Utf16BE}) {
        TextEncoding found = TextEncoding::Ansi;
        EXPECT_EQ(decodeText(encodeText(text, e), &found), text) << encodingName(e);
    }
}

}  // namespace
