#pragma once
// Writes into one folder that never return, as on a network file system whose server has gone
// away: every write(2) to a file there waits until released. Linked into a test executable, its
// write() takes the place of the C library's for Qt as well; built as a module and put into a
// program with LD_PRELOAD, it holds the folder named by HUNG_WRITES_UNDER (a path without
// symbolic links) from the start, and makes the file HUNG_WRITES_SIGNAL names, if it names one,
// once the first write waits.

#include <QString>

namespace hung_writes {

// From now on, writes to files in `folder` (or below it) wait.
void hold(const QString& folder);
// The waiting writes go on, and later ones are not held.
void release();
// The writes waiting now.
int waiting();

}  // namespace hung_writes
