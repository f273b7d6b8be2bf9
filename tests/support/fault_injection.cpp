#include "tests/support/fault_injection.h"

#include <cerrno>

namespace testing_support {
namespace {

int gCalls = 0;
int gFailAt = 0;
int gError = EIO;
bool gFailed = false;

// True when this call is the one to fail; sets errno for it.
bool failThis() {
    ++gCalls;
    if (gCalls != gFailAt) return false;
    gFailed = true;
    errno = gError;
    return true;
}

const store::SysCalls& real() { return store::realSysCalls(); }

int countedOpen(const char* p, int f, mode_t m) { return failThis() ? -1 : real().open(p, f, m); }
ssize_t countedPread(int fd, void* b, size_t c, off_t o) {
    return failThis() ? -1 : real().pread(fd, b, c, o);
}
ssize_t countedPwrite(int fd, const void* b, size_t c, off_t o) {
    return failThis() ? -1 : real().pwrite(fd, b, c, o);
}
int countedFsync(int fd) { return failThis() ? -1 : real().fsync(fd); }
int countedFstat(int fd, struct stat* s) { return failThis() ? -1 : real().fstat(fd, s); }
int countedClose(int fd) {
    if (failThis()) {
        real().close(fd);  // a failed close still releases the descriptor, as on Linux
        return -1;
    }
    return real().close(fd);
}
int countedRename(const char* a, const char* b) { return failThis() ? -1 : real().rename(a, b); }
int countedUnlink(const char* p) { return failThis() ? -1 : real().unlink(p); }
DIR* countedOpendir(const char* p) { return failThis() ? nullptr : real().opendir(p); }
struct dirent* countedReaddir(DIR* d) {
    return failThis() ? nullptr : real().readdir(d);
}
int countedClosedir(DIR* d) { return real().closedir(d); }
int countedFdatasync(int fd) { return failThis() ? -1 : real().fdatasync(fd); }
int countedFtruncate(int fd, off_t l) { return failThis() ? -1 : real().ftruncate(fd, l); }
ssize_t countedCopyFileRange(int a, off_t* ao, int b, off_t* bo, size_t c, unsigned f) {
    return failThis() ? -1 : real().copy_file_range(a, ao, b, bo, c, f);
}
int countedFlock(int fd, int op) { return failThis() ? -1 : real().flock(fd, op); }
int countedOpenat(int d, const char* p, int f, mode_t m) {
    return failThis() ? -1 : real().openat(d, p, f, m);
}
int countedMkdirat(int d, const char* p, mode_t m) { return failThis() ? -1 : real().mkdirat(d, p, m); }
int countedRenameat(int a, const char* p, int b, const char* q) {
    return failThis() ? -1 : real().renameat(a, p, b, q);
}
int countedUnlinkat(int d, const char* p, int f) { return failThis() ? -1 : real().unlinkat(d, p, f); }
int countedLinkat(int a, const char* p, int b, const char* q, int f) {
    return failThis() ? -1 : real().linkat(a, p, b, q, f);
}
DIR* countedFdopendir(int d) { return failThis() ? nullptr : real().fdopendir(d); }
int countedFstatat(int d, const char* p, struct stat* s, int f) {
    return failThis() ? -1 : real().fstatat(d, p, s, f);
}
int countedSyncFileRange(int fd, off_t o, off_t c, unsigned f) {
    return failThis() ? -1 : real().sync_file_range(fd, o, c, f);
}

}  // namespace

FailNthCall::FailNthCall(int failAt, int error) {
    gCalls = 0;
    gFailAt = failAt;
    gError = error;
    gFailed = false;
    store::sysCalls() = store::SysCalls{
        countedOpen,      countedPread,         countedPwrite,        countedFsync,         countedFstat,
        countedClose,     countedRename,        countedUnlink,        countedOpendir,       countedReaddir,
        countedClosedir,  countedFdatasync,     countedFtruncate,     countedCopyFileRange, countedFlock,
        countedOpenat,    countedMkdirat,       countedRenameat,      countedUnlinkat,      countedLinkat,
        countedFdopendir, countedSyncFileRange, real().clock_gettime, real().prctl,         countedFstatat};
}

FailNthCall::~FailNthCall() = default;

int FailNthCall::calls() const { return gCalls; }
bool FailNthCall::hasFailed() const { return gFailed; }

}  // namespace testing_support
