// scanner.txt from any bytes, the way start-up reads it: decoded into the text pane (byte-order
// mark or ANSI, line ends made CR LF, a NUL ending the text), then one preset per line. Checks
// what the pane and the presets promise, and that the pane's text written back in its encoding,
// as the measurement export is, reads back unchanged.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

#include "files/scanner_presets.h"
#include "fuzz/fuzz_check.h"
#include "platform/error.h"
#include "platform/memo_text.h"
#include "platform/text_codec.h"

namespace {

// Lines separated and ended by CR LF only, and no NUL.
bool wellFormedPaneText(const QString& text) {
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'\0')
            return false;
        if (c == u'\r' && (i + 1 == n || text[i + 1] != u'\n'))
            return false;
        if (c == u'\n' && (i == 0 || text[i - 1] != u'\r'))
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    MemoText memo;
    memo.loadFromBytes(bytes);
    FUZZ_CHECK(wellFormedPaneText(memo.text()));
    FUZZ_CHECK(memo.text().isEmpty() == (memo.lineCount() == 0));

    std::vector<TScanner> scanners;
    std::vector<QString> listed;
    bool rejected = false;
    try {
        readScannerPresetLines(memo, scanners,
                               [&](const QString& name) { listed.push_back(name); });
    } catch (const Error& e) {
        rejected = true;
        FUZZ_CHECK(e.message().endsWith(QStringLiteral("' is not a valid integer value")));
    }

    FUZZ_CHECK(scanners.size() == static_cast<std::size_t>(memo.lineCount()));
    // Reading stops at the first rejected line, which is not listed; all before it are.
    FUZZ_CHECK(rejected ? listed.size() < scanners.size() : listed.size() == scanners.size());
    for (std::size_t i = 0; i < scanners.size(); ++i) {
        const QString line = memo.line(static_cast<int>(i));
        FUZZ_CHECK(line.size() <= MemoText::kMaxLineLength);
        FUZZ_CHECK(!line.contains(u'\r') && !line.contains(u'\n'));
        const TScanner& scanner = scanners[i];
        if (i < listed.size()) {
            FUZZ_CHECK(listed[i] == scanner.Name);
            FUZZ_CHECK(line.startsWith(scanner.Name));
            FUZZ_CHECK(!scanner.Name.contains(u';'));
        } else if (i > listed.size()) {
            FUZZ_CHECK(scanner == TScanner{});  // after the rejected line: never read
        } else {
            FUZZ_CHECK(scanner.pixel_pro_mm == 0);  // the rejected line keeps its name only
        }
    }

    // Written back in the encoding found, the pane's text reads back as it was.
    const QByteArray written = encodeText(memo.text(), memo.encoding());
    MemoText again;
    again.loadFromBytes(written);
    FUZZ_CHECK(again.encoding() == memo.encoding());
    FUZZ_CHECK(again.text() == memo.text());
    return 0;
}
