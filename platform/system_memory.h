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

// Makes memory freed on any thread go back to the system soon: buffers up to 16 MiB come from
// the threads' heaps, and a heap whose free top passes 128 KiB is cut back. (glibc's own rule
// lets each thread that once held large buffers keep a few MiB of them for good: Measure All's
// fifteen worker threads kept 64 MiB after a search.) Called once, at the start of main().
void returnFreedMemoryPromptly();
// Gives the free memory of every heap back to the system now, after a large piece of work.
void trimFreedMemory();
