#pragma once

#include <functional>
#include <string>

namespace store {

// The hold of one program on a journal folder, so that two programs never write the same entries.dat.
//
// The lock is flock(2), exclusive, on the folder itself: the journal's files are replaced by renames (a
// deletion puts a new entries.dat in place), and a lock on a file that is replaced would no longer guard
// the name. The kernel releases it when the program ends in any way, a crash or a kill too, so there is no
// stale lock to clear by hand. It is advisory: it keeps out other Wendle Journal programs, nothing else.
//
// The day's backup runs beside the program it was started with and holds the same lock while it copies,
// so that the program cannot write under the copy. It says that it is the backup, not another program, by
// a second lock, BackupMark, on the backups/ folder, taken before the folder's lock and let go after it:
// whoever finds the folder held and backups/ held too waits for the backup, where a folder held without
// it is another program's, and refused at once.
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
    // The same, but where the day's backup holds the lock, waits until its copy is done, calling
    // `beforeWaiting` (where given) once before it waits. False, at once, when another program holds it.
    bool lockAfterBackup(const std::string& folder, const std::function<void()>& beforeWaiting = {});
    void release();
    bool held() const { return fd_ >= 0; }
    // The folder's descriptor while held, for work in the folder by names relative to it.
    int folderFd() const { return fd_; }

private:
    int fd_ = -1;
};

// The backup's word that it, and no other program, holds the journal's lock: flock(2), exclusive, on the
// backups/ folder of the journal's folder, for as long as the backup holds the folder's lock and a moment
// longer.
class BackupMark {
public:
    BackupMark() = default;
    ~BackupMark();
    BackupMark(const BackupMark&) = delete;
    BackupMark& operator=(const BackupMark&) = delete;

    // Holds the mark on the open backups/ folder `backupsFd` (which it duplicates) without waiting;
    // false where another backup holds it.
    bool tryHold(int backupsFd, const std::string& backupsPath);
    void release();

private:
    int fd_ = -1;
};

}  // namespace store
