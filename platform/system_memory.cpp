/*
 * Parses the kernel's memory report for one figure and sets glibc's process-wide malloc options,
 * so that freed memory leaves the process.
 */
#include "platform/system_memory.h"

#include <malloc.h>

#include <QByteArray>
#include <QFile>
#include <QList>

qint64 availableBytesFromMeminfo(QByteArrayView meminfoText) {
    const QList<QByteArray> lines = meminfoText.toByteArray().split('\n');
    for (const QByteArray& line : lines) {
        if (!line.startsWith("MemAvailable:")) {
            continue;
        }
        // simplified() collapses the column padding: "MemAvailable:    2048 kB" gives three
        // fields, and fields[1], "2048", becomes 2097152 bytes.
        const QList<QByteArray> fields = line.simplified().split(' ');
        bool ok = false;
        const qint64 kib = fields.size() >= 2 ? fields[1].toLongLong(&ok) : 0;
        return ok ? kib * 1024 : -1;
    }
    return -1;
}

qint64 availableMemoryBytes() {
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return -1;
    }
    // /proc files claim a size of 0, so atEnd() cannot be trusted; readAll() reads to the end.
    return availableBytesFromMeminfo(meminfo.readAll());
}

void returnFreedMemoryPromptly() {
    // Setting these thresholds also switches off glibc's dynamic adjustment, which would otherwise
    // raise them as large blocks are freed.
    mallopt(M_MMAP_THRESHOLD, 16 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 10);
}

void trimFreedMemory() {
    malloc_trim(0);
}
