#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstddef>

#include "store/sys_calls.h"

namespace testing_support {

// Puts the real system calls back into the store's table when it goes out of scope, whatever a test
// swapped in meanwhile.
class ScopedSysCalls {
public:
    ScopedSysCalls() : saved_(store::sysCalls()) {}
    ~ScopedSysCalls() { store::sysCalls() = saved_; }
    ScopedSysCalls(const ScopedSysCalls&) = delete;
    ScopedSysCalls& operator=(const ScopedSysCalls&) = delete;

private:
    store::SysCalls saved_;
};

// Makes every write of the store fail with Error (ENOSPC for a full disk), until the ScopedSysCalls in
// scope puts the real calls back.
template <int Error>
void failEveryWrite() {
    store::sysCalls().pwrite = [](int, const void*, std::size_t, off_t) -> ssize_t {
        errno = Error;
        return -1;
    };
}

// Routes every call of the store's table through a counter and makes call number `failAt` (from 1) fail
// with `error`; 0 fails none and only counts. One at a time: the counter is shared.
class FailNthCall {
public:
    explicit FailNthCall(int failAt, int error = 5 /* EIO */);
    ~FailNthCall();
    FailNthCall(const FailNthCall&) = delete;
    FailNthCall& operator=(const FailNthCall&) = delete;

    int calls() const;
    bool hasFailed() const;

private:
    ScopedSysCalls restore_;
};

}  // namespace testing_support
