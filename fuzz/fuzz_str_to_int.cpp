// strToInt on any text, held against a second reading of the same syntax written the plain way
// (ASCII only, std::from_chars for the digits): both must accept the same texts with the same
// value, and every rejection must quote the text.
//
// Input: the first byte chooses how the rest becomes text. Even: one character per byte
// (Latin-1), which makes blanks, signs, prefixes and digits cheap to find. Odd: UTF-16 code
// units, little-endian, so that any text at all, lone surrogates included, can be reached.

#include <QString>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "platform/convert.h"
#include "platform/error.h"

namespace {

QString textFrom(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return QString();
    const bool utf16 = (data[0] & 1) != 0;
    ++data;
    --size;
    if (!utf16)
        return QString::fromLatin1(reinterpret_cast<const char*>(data),
                                   static_cast<qsizetype>(size));
    QString text(static_cast<qsizetype>(size / 2), Qt::Uninitialized);
    for (std::size_t i = 0; i < size / 2; ++i)
        text[static_cast<qsizetype>(i)] = QChar(char16_t(data[2 * i] | data[2 * i + 1] << 8));
    return text;
}

// Blanks, one optional sign, then decimal digits in range, or one to eight hexadecimal digits
// after "$", "x", "X", "0x" or "0X".
std::optional<std::int32_t> plainReading(const QString& text) {
    std::string ascii;
    for (const QChar c : text) {
        if (c.unicode() > 0x7f)
            return std::nullopt;
        ascii.push_back(static_cast<char>(c.unicode()));
    }
    std::string_view rest(ascii);
    while (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);
    bool negative = false;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    int base = 10;
    if (rest.starts_with("0x") || rest.starts_with("0X")) {
        base = 16;
        rest.remove_prefix(2);
    } else if (rest.starts_with('$') || rest.starts_with('x') || rest.starts_with('X')) {
        base = 16;
        rest.remove_prefix(1);
    }
    if (rest.empty() || (base == 16 && rest.size() > 8))
        return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value, base);
    if (error != std::errc() || end != rest.data() + rest.size())
        return std::nullopt;
    if (base == 16) {
        const auto pattern = static_cast<std::uint32_t>(value);
        return static_cast<std::int32_t>(negative ? 0u - pattern : pattern);
    }
    if (value > (negative ? 2147483648ull : 2147483647ull))
        return std::nullopt;
    return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(value)
                                              : static_cast<std::int64_t>(value));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = textFrom(data, size);
    const std::optional<std::int32_t> expected = plainReading(text);
    try {
        const std::int32_t value = strToInt(text);
        FUZZ_CHECK(expected.has_value());
        FUZZ_CHECK(value == *expected);
    } catch (const Error& e) {
        FUZZ_CHECK(!expected.has_value());
        FUZZ_CHECK(e.message() == QStringLiteral("'%1' is not a valid integer value").arg(text));
    }
    return 0;
}
