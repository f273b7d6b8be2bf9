#include "store/journal_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <time.h>

#include <cerrno>

#include "store/file_io.h"
#include "store/journal_files.h"
#include "store/store_error.h"
#include "store/sys_calls.h"

namespace store {

namespace {

// flock, retried where a signal cut it short. True where taken; false where another holds it (only
// without waiting); throws for any other failure.
bool lockFolder(int fd, int operation, const std::string& where) {
    for (;;) {
        if (sysCalls().flock(fd, operation) == 0) return true;
        const int error = errno;
        if (error == EINTR) continue;
        if (error == EWOULDBLOCK) return false;
        throw StoreError(where, "lock the folder", error);
    }
}

// A descriptor of its own of the folder `name` in `atFd`, locked for this program alone without waiting;
// -1 where another holds it. A lock goes with the open folder it was taken on.
int openLockedOrNone(int atFd, const std::string& name, const std::string& shownPath) {
    // Close-on-exec, so that no program started from this one keeps the folder held after it ends.
    const int fd = openFolder(atFd, name);
    if (fd < 0) failWithErrno(shownPath, "open the folder");
    try {
        if (lockFolder(fd, LOCK_EX | LOCK_NB, shownPath)) return fd;
    } catch (...) {
        sysCalls().close(fd);
        throw;
    }
    sysCalls().close(fd);
    return -1;
}

}  // namespace

JournalLock::~JournalLock() { release(); }

void JournalLock::release() {
    // Closing the folder's only descriptor releases the lock; there is nothing to report at the end.
    if (fd_ >= 0) sysCalls().close(fd_);
    fd_ = -1;
}

bool JournalLock::tryLock(const std::string& folder) {
    if (fd_ >= 0) return true;
    const std::string where = folder.empty() ? "." : folder;
    fd_ = openLockedOrNone(AT_FDCWD, where, where);
    return fd_ >= 0;
}

bool JournalLock::lockAfterBackup(const std::string& folder, const std::function<void()>& beforeWaiting) {
    const std::string where = folder.empty() ? "." : folder;
    const std::string backupsPath = pathIn(where, kBackupsName);
    bool told = false;
    for (;;) {
        if (tryLock(folder)) return true;
        const int folderFd = openFolder(AT_FDCWD, where);
        if (folderFd < 0) failWithErrno(where, "open the folder");
        const int backups = openFolder(folderFd, kBackupsName, O_NOFOLLOW);
        sysCalls().close(folderFd);
        // No backups/ folder, or something else in its place: no backup is at work.
        if (backups < 0) return false;
        bool marked = false;
        try {
            marked = !lockFolder(backups, LOCK_SH | LOCK_NB, backupsPath);
        } catch (...) {
            sysCalls().close(backups);
            throw;
        }
        sysCalls().close(backups);
        // Nobody's mark: unless a backup let go between the two looks, another program holds it.
        if (!marked) return tryLock(folder);
        if (!told && beforeWaiting) beforeWaiting();
        told = true;
        // The backup lets the folder go when its copy is done, and its mark only after it has removed
        // the oldest backups: the lock itself is what is waited for, a few milliseconds at a time, so that
        // the program waits for the copy alone.
        const struct timespec pause { 0, 5'000'000 };
        nanosleep(&pause, nullptr);
    }
}

BackupMark::~BackupMark() { release(); }

void BackupMark::release() {
    if (fd_ >= 0) sysCalls().close(fd_);
    fd_ = -1;
}

bool BackupMark::tryHold(int backupsFd, const std::string& backupsPath) {
    if (fd_ >= 0) return true;
    fd_ = openLockedOrNone(backupsFd, ".", backupsPath);
    return fd_ >= 0;
}

}  // namespace store
