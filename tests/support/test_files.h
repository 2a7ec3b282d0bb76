#pragma once
// Small helpers for tests that put bytes into files and read them back.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <stdexcept>
#include <string>
#include <string_view>

// The bytes of a literal, embedded NULs included (use with the ""sv suffix).
inline QByteArray bytes(std::string_view b) {
    return QByteArray(b.data(), static_cast<qsizetype>(b.size()));
}

// Writes `content` to `path`, replacing any file there; throws std::runtime_error on failure,
// which fails the test with the reason.
inline void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(content) != content.size() || !file.flush()) {
        throw std::runtime_error("cannot write " + path.toStdString() + ": " +
                                 file.errorString().toStdString());
    }
}

// The whole content of `path`, or "<missing>" when it cannot be opened, so that a file that is
// not there never compares equal to an empty one.
inline QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}
