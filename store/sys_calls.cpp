#include "store/sys_calls.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace store {
namespace {

int realOpen(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
ssize_t realCopyFileRange(int fromFd, off_t* fromOffset, int toFd, off_t* toOffset, size_t count,
                          unsigned flags) {
    return ::copy_file_range(fromFd, fromOffset, toFd, toOffset, count, flags);
}

int realOpenat(int folderFd, const char* name, int flags, mode_t mode) {
    return ::openat(folderFd, name, flags, mode);
}
int realPrctl(int option, unsigned long value) { return ::prctl(option, value, 0UL, 0UL, 0UL); }
int realSyncFileRange(int fd, off_t offset, off_t count, unsigned flags) {
    return ::sync_file_range(fd, offset, count, flags);
}

const SysCalls kReal{
    realOpen,          ::pread,         ::pwrite,  ::fsync,    ::fstat,     ::close,     ::rename,
    ::unlink,          ::opendir,       ::readdir, ::closedir, ::fdatasync, ::ftruncate, realCopyFileRange,
    ::flock,           realOpenat,      ::mkdirat, ::renameat, ::unlinkat,  ::linkat,    ::fdopendir,
    realSyncFileRange, ::clock_gettime, realPrctl, ::fstatat,
};

}  // namespace

SysCalls& sysCalls() {
    static SysCalls table = kReal;
    return table;
}

const SysCalls& realSysCalls() { return kReal; }

}  // namespace store
