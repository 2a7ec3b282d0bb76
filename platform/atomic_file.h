#pragma once
// A file that replaces any previous one at its path only once it is completely written: the bytes
// go to a temporary file beside the path, renamed over it by commit(). Until then, and whenever
// anything fails, a previous file stays as it was. Every failure throws fileCreateError naming the
// full path and the system's reason.
//
// QSaveFile alone is not enough: with its own write buffer, a short write while flushing at
// commit() goes unnoticed and a truncated file is renamed into place. Writes here are collected in
// a buffer of our own and handed to the unbuffered file in full, checked each time.

#include <QByteArray>
#include <QSaveFile>
#include <QString>

class AtomicFile {
public:
    explicit AtomicFile(const QString& path);

    void write(const char* data, qint64 size);
    void write(const QByteArray& bytes) { write(bytes.constData(), bytes.size()); }
    // Writes what is buffered and puts the file in place.
    void commit();

private:
    void writeThrough(const char* data, qint64 size);
    [[noreturn]] void fail(int savedErrno);

    QString path_;
    QSaveFile file_;
    QByteArray buffer_;
};
