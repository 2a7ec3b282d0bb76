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
#include <QStringView>
#include <optional>

class AtomicFile {
public:
    explicit AtomicFile(const QString& path);

    // The name of the file that `name` (a name without its folder) is a temporary of, when it
    // has the form of the temporaries an AtomicFile leaves if the process is killed before
    // commit() returns: Qt names them after the path with a dot and six letters or digits
    // ("out.csv.qAcTzb"). Where the file system has O_TMPFILE (Linux), one is nameless while it
    // is written and named only for the moment between giving it that name and renaming it
    // onto the path; elsewhere it has the name from the start.
    static std::optional<QString> temporaryOf(QStringView name);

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
