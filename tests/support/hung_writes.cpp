#include "tests/support/hung_writes.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Plain data only: write() may be called before any constructor of this file has run, and after
// the destructors.
std::atomic<bool> holding{false};
std::atomic<int> waitingNow{0};
char folder[4096];
std::size_t folderLength = 0;

void holdFolder(const char* path) {
    folderLength = std::min(std::strlen(path), sizeof folder - 1);
    std::memcpy(folder, path, folderLength);
    folder[folderLength] = '\0';
    holding = folderLength > 0;
}

// Whether `fd` is a file in the held folder. A file opened with O_TMPFILE is named there too
// ("<folder>/#1234 (deleted)").
bool isHeld(int fd) {
    if (!holding)
        return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0)
        return false;
    return std::size_t(n) > folderLength && std::memcmp(target, folder, folderLength) == 0 &&
           target[folderLength] == '/';
}

// A file made when the first write begins to wait (HUNG_WRITES_SIGNAL), for a test outside.
char signalFile[4096];

void signalWaiting() {
    if (signalFile[0] == '\0')
        return;
    const long fd = syscall(SYS_openat, AT_FDCWD, signalFile, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0)
        syscall(SYS_close, fd);
}

// LD_PRELOAD: the folder comes from the environment.
__attribute__((constructor)) void holdFromEnvironment() {
    if (const char* path = std::getenv("HUNG_WRITES_SIGNAL")) {
        std::strncpy(signalFile, path, sizeof signalFile - 1);
    }
    if (const char* path = std::getenv("HUNG_WRITES_UNDER"))
        holdFolder(path);
}

}  // namespace

extern "C" ssize_t write(int fd, const void* data, size_t size) {
    if (isHeld(fd)) {
        if (waitingNow++ == 0)
            signalWaiting();
        while (holding)
            usleep(1000);
        --waitingNow;
    }
    return syscall(SYS_write, fd, data, size);
}

namespace hung_writes {

void hold(const QString& path) {
    holdFolder(QFile::encodeName(path).constData());
}

void release() {
    holding = false;
}

int waiting() {
    return waitingNow;
}

}  // namespace hung_writes
