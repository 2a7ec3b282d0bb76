#pragma once
// The memory the system can give the program now: MemAvailable of /proc/meminfo, which counts the
// caches the kernel hands back on demand, unlike MemFree, and never the memory in use, unlike
// MemTotal.

#include <QByteArrayView>
#include <QtGlobal>

// MemAvailable in bytes from the text of /proc/meminfo (its values are in kB), or -1 where the
// text does not say: no such line, or no number on it.
qint64 availableBytesFromMeminfo(QByteArrayView meminfoText);

// availableBytesFromMeminfo of this system's /proc/meminfo; -1 where it cannot be read.
qint64 availableMemoryBytes();
