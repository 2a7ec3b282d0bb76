#pragma once
// Bytes <-> text for the text pane's files: a byte-order mark picks UTF-8 or UTF-16, anything
// else is Windows-1252 ("ANSI"), the code page of the Western-locale Windows systems these files
// come from and go back to.

#include <QByteArray>
#include <QString>

enum class TextEncoding { Ansi, Utf8, Utf16LE, Utf16BE };

// Detects a byte-order mark (EF BB BF; FF FE; FE FF) and decodes the rest; without one the bytes
// are read as ANSI. *encoding gets what was found.
QString decodeText(const QByteArray& bytes, TextEncoding* encoding);

// Encodes with the encoding's byte-order mark for the Unicode ones, none for ANSI.
QByteArray encodeText(const QString& text, TextEncoding encoding);
