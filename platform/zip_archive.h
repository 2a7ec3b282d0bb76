#pragma once
// A ZIP archive put together in memory with libzip (Qt has no public ZIP writer), whose bytes
// the caller then writes where it wants them, through AtomicFile like every file the program
// writes.

#include <QByteArray>
#include <QString>
#include <memory>

class ZipArchive {
public:
    ZipArchive();
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // Adds a file named `name` (UTF-8 in the archive, "/" between folders) holding `data`,
    // compressed with deflate or, for data that is compressed already (PNG), stored as it is.
    // Throws Error naming the entry for a name already in the archive or libzip's refusal.
    void add(const QString& name, const QByteArray& data, bool compress);

    // The archive's bytes. Nothing can be added afterwards. Throws Error with libzip's reason.
    QByteArray finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};
