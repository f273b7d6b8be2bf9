#pragma once

#include <string>

namespace store {

// The hold of one program on a journal folder, so that two programs never write the same entries.dat.
//
// The lock is flock(2), exclusive, on the folder itself: the journal's files are replaced by renames (a
// deletion puts a new entries.dat in place), and a lock on a file that is replaced would no longer guard
// the name. The kernel releases it when the program ends in any way, a crash or a kill too, so there is no
// stale lock to clear by hand. It is advisory: it keeps out other Wendle Journal programs, nothing else.
class JournalLock {
public:
    JournalLock() = default;
    ~JournalLock();
    JournalLock(const JournalLock&) = delete;
    JournalLock& operator=(const JournalLock&) = delete;

    // Takes the lock on `folder` ("" is the working directory) without waiting. False when another
    // program holds it; throws StoreError, naming the folder, when the folder cannot be opened or locked.
    // Taking it again while held does nothing.
    bool tryLock(const std::string& folder);
    bool held() const { return fd_ >= 0; }
    // The folder's descriptor while held, for work in the folder by names relative to it.
    int folderFd() const { return fd_; }

private:
    int fd_ = -1;
};

}  // namespace store
