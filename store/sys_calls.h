#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

namespace store {

// Every system call the store makes goes through this table. The program uses the real calls; a test
// swaps in its own entries to make any one call fail, or the k-th call of a command, and then checks
// that nothing written before is lost.
struct SysCalls {
    int (*open)(const char* path, int flags, mode_t mode);
    ssize_t (*pread)(int fd, void* buffer, size_t count, off_t offset);
    ssize_t (*pwrite)(int fd, const void* buffer, size_t count, off_t offset);
    int (*fsync)(int fd);
    int (*fstat)(int fd, struct stat* info);
    int (*close)(int fd);
    int (*rename)(const char* from, const char* to);
    int (*unlink)(const char* path);
    DIR* (*opendir)(const char* path);
    struct dirent* (*readdir)(DIR* dir);
    int (*closedir)(DIR* dir);
    int (*fdatasync)(int fd);
    int (*ftruncate)(int fd, off_t length);
    ssize_t (*copy_file_range)(int fromFd, off_t* fromOffset, int toFd, off_t* toOffset, size_t count,
                               unsigned flags);
    int (*flock)(int fd, int operation);
    // Calls relative to an open folder, for the backups: a name there is looked up in the folder held,
    // so that no link standing for a folder on the way can send a copy or a removal elsewhere.
    int (*openat)(int folderFd, const char* name, int flags, mode_t mode);
    int (*mkdirat)(int folderFd, const char* name, mode_t mode);
    int (*renameat)(int fromFolderFd, const char* from, int toFolderFd, const char* to);
    int (*unlinkat)(int folderFd, const char* name, int flags);
    int (*linkat)(int fromFolderFd, const char* from, int toFolderFd, const char* to, int flags);
    // Takes over the descriptor, which closedir then closes.
    DIR* (*fdopendir)(int folderFd);
    // Starts writing a range of a file to the disk without waiting for it; makes nothing durable.
    int (*sync_file_range)(int fd, off_t offset, off_t count, unsigned flags);
    // The clocks: the start asks when the machine started (CLOCK_REALTIME less CLOCK_BOOTTIME), to tell
    // a write torn by a power cut from a change made since.
    int (*clock_gettime)(clockid_t clock, struct timespec* time);
    // prctl with one argument: a sealed journal's program makes no core dump (PR_SET_DUMPABLE 0).
    int (*prctl)(int option, unsigned long value);
    // A look at a name in a folder, without following a link: the check before a store compares what the
    // journal's name stands for now with the file the program holds open.
    int (*fstatat)(int folderFd, const char* name, struct stat* info, int flags);
};

// The table in use. Tests replace entries through ScopedSysCalls (tests/support), never by hand.
SysCalls& sysCalls();

// The real calls, for restoring the table and for wrappers that fail some calls and pass the rest on.
const SysCalls& realSysCalls();

}  // namespace store
