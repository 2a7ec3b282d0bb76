#pragma once
// The data window's text pane as the program sees it: one text of CR LF separated lines and the
// encoding of the last file read into it. The pane's widget only shows this text.

#include <QByteArray>
#include <QString>
#include <vector>

#include "platform/text_codec.h"

class MemoText {
public:
    MemoText() = default;
    // An empty text that will be written in `encoding`, as if a file of it had been read.
    explicit MemoText(TextEncoding encoding) : encoding_(encoding) {}

    // Empties the text; the remembered encoding stays.
    void clear();
    // Lone CR and lone LF become CR LF; a NUL ends the text.
    void setText(const QString& text);
    // Lines separated (and a last line ended) by CR LF.
    const QString& text() const { return text_; }
    // An empty last line is not counted: a text ending in a line end has as many lines as line
    // ends, an empty text none.
    int lineCount() const { return static_cast<int>(lineStarts_.size()); }
    // At most the line's first 4096 characters; an index outside 0..lineCount()-1 gives "".
    QString line(int index) const;
    // Adds the line (cut at a NUL, its CR/LF normalised) and CR LF at the end of the text. When
    // the text does not end with a line end, one is put first so the line stands on its own.
    void appendLine(const QString& line);
    // Ansi until a file with a byte-order mark is loaded.
    TextEncoding encoding() const { return encoding_; }

    // Replaces the text with the file's, remembering its encoding. Throws fileOpenError naming
    // the full path and the system's reason when it cannot be opened or read, or is a device or a
    // pipe rather than a file; text and encoding are then left as they were.
    void loadFromFile(const QString& path);
    // Replaces the text with a file's bytes as loadFromFile decodes them (byte-order mark, else
    // ANSI), remembering the encoding found.
    void loadFromBytes(const QByteArray& bytes);
    // Writes the whole text in the remembered encoding. Replaces an existing file atomically
    // (written beside, then renamed): a failed write never destroys the previous file. Throws
    // fileCreateError naming the full path and the system's reason.
    void saveToFile(const QString& path) const;

    static constexpr int kMaxLineLength = 4096;

private:
    // Appends `text` normalised and records the line starts it adds.
    void appendNormalised(QStringView text);

    QString text_;
    // Where each counted line begins; kept in step with text_ so that line access and appending
    // stay cheap for hundreds of thousands of lines.
    std::vector<qsizetype> lineStarts_;
    TextEncoding encoding_ = TextEncoding::Ansi;
};
