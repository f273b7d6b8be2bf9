#include "store/journal_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "store/file_io.h"
#include "store/store_error.h"
#include "store/sys_calls.h"

namespace store {

JournalLock::~JournalLock() {
    // Closing the folder's only descriptor releases the lock; there is nothing to report at the end.
    if (fd_ >= 0) sysCalls().close(fd_);
}

bool JournalLock::tryLock(const std::string& folder) {
    if (fd_ >= 0) return true;
    const std::string where = folder.empty() ? "." : folder;
    // Close-on-exec, so that no program started from this one keeps the journal held after it ends.
    const int fd = openFolder(AT_FDCWD, where);
    if (fd < 0) failWithErrno(where, "open the folder");
    for (;;) {
        if (sysCalls().flock(fd, LOCK_EX | LOCK_NB) == 0) {
            fd_ = fd;
            return true;
        }
        const int error = errno;
        if (error == EINTR) continue;
        sysCalls().close(fd);
        if (error == EWOULDBLOCK) return false;
        throw StoreError(where, "lock the folder", error);
    }
}

}  // namespace store
