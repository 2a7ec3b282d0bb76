#include "platform/memo_text.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "platform/atomic_file.h"
#include "platform/error.h"

namespace {

bool endsWithLineEnd(const QString& text) {
    return text.endsWith(u"\r\n");
}

}  // namespace

void MemoText::clear() {
    text_.clear();
    lineStarts_.clear();
}

void MemoText::setText(const QString& text) {
    clear();
    appendNormalised(text);
}

QString MemoText::line(int index) const {
    if (index < 0 || index >= lineCount())
        return QString();
    const auto i = static_cast<std::size_t>(index);
    const qsizetype start = lineStarts_[i];
    // Every line but an unterminated last one ends in CR LF.
    qsizetype end = i + 1 < lineStarts_.size() ? lineStarts_[i + 1] - 2 : text_.size();
    if (i + 1 == lineStarts_.size() && endsWithLineEnd(text_))
        end -= 2;
    return text_.mid(start, std::min<qsizetype>(end - start, kMaxLineLength));
}

void MemoText::appendLine(const QString& line) {
    if (!text_.isEmpty() && !endsWithLineEnd(text_))
        text_.append(u"\r\n");
    const qsizetype nul = line.indexOf(QChar(u'\0'));
    appendNormalised(QStringView(line).left(nul < 0 ? line.size() : nul));
    // An empty line still counts once it is ended.
    if (text_.isEmpty() || endsWithLineEnd(text_))
        lineStarts_.push_back(text_.size());
    text_.append(u"\r\n");
}

void MemoText::appendNormalised(QStringView text) {
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    if (nul >= 0)
        text = text.left(nul);
    if (text.isEmpty())
        return;

    text_.reserve(text_.size() + text.size() + text.size() / 16);
    // A line starts at the beginning of the appended text unless it continues an unended line.
    const bool continuesLine = !text_.isEmpty() && !endsWithLineEnd(text_);
    if (!continuesLine)
        lineStarts_.push_back(text_.size());

    const qsizetype n = text.size();
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c != u'\r' && c != u'\n')
            continue;
        text_.append(text.mid(runStart, i - runStart));
        text_.append(u"\r\n");
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        runStart = i + 1;
        if (runStart < n)
            lineStarts_.push_back(text_.size());
    }
    text_.append(text.mid(runStart));
}

void MemoText::loadFromFile(const QString& path) {
    // Opening a pipe waits for a writer and a device is read without end: only what is a file or
    // a folder (which QFile refuses with its own reason) is opened at all.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile() && !info.isDir())
        throw fileOpenError(path, QStringLiteral("It is a device or a pipe, not a file"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw fileOpenError(path, file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw fileOpenError(path, file.errorString());
    loadFromBytes(bytes);
}

void MemoText::loadFromBytes(const QByteArray& bytes) {
    TextEncoding found = TextEncoding::Ansi;
    const QString decoded = decodeText(bytes, &found);
    setText(decoded);
    encoding_ = found;
}

void MemoText::saveToFile(const QString& path) const {
    AtomicFile file(path);
    file.write(encodeText(text_, encoding_));
    file.commit();
}
