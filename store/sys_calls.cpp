#include "store/sys_calls.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace store {
namespace {

int realOpen(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }

const SysCalls kReal{
    realOpen, ::pread, ::pwrite, ::fsync, ::fstat, ::close, ::rename, ::unlink, ::opendir, ::readdir, ::closedir,
};

}  // namespace

SysCalls& sysCalls() {
    static SysCalls table = kReal;
    return table;
}

const SysCalls& realSysCalls() { return kReal; }

}  // namespace store
