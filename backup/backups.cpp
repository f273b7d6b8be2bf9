#include "backup/backups.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <utility>

#include "journal/conversion.h"
#include "journal/start_up.h"
#include "sealed/journal_header.h"
#include "store/descriptor.h"
#include "store/entry_file.h"
#include "store/file_io.h"
#include "store/journal_lock.h"
#include "store/journal_rebuild.h"
#include "store/journal_survey.h"
#include "store/pending_restore.h"
#include "store/record_shape.h"
#include "store/store_error.h"
#include "store/sys_calls.h"

namespace backup {

// The store's names this file works with.
using store::closeFile;
using store::describeJournal;
using store::Descriptor;
using store::failWithErrno;
using store::fileKindName;
using store::fileLength;
using store::Finding;
using store::journalIsSound;
using store::JournalLock;
using store::JournalShape;
using store::journalShape;
using store::JournalSurvey;
using store::kBackupsName;
using store::kDraftName;
using store::kEntryRecordLength;
using store::kJournalName;
using store::kPasswordName;
using store::kRedoName;
using store::kSealedName;
using store::kStampName;
using store::OtherNames;
using store::pathIn;
using store::readAt;
using store::StoreError;
using store::surveyJournal;
using store::syncFile;
using store::sysCalls;
using store::writeAt;

namespace {

constexpr std::string_view kBeforeRestore = "-before-restore";
constexpr std::string_view kPartial = ".partial";

using Fd = Descriptor;

// Whether anything stands under `name` in the open folder, never followed.
bool isThere(int folderFd, const char* name) {
    const int fd = sysCalls().openat(folderFd, name, O_PATH | O_NOFOLLOW | O_CLOEXEC, 0);
    if (fd >= 0) sysCalls().close(fd);
    return fd >= 0;
}

// The journal of a folder (or a backup): the encrypted one where it stands, else the plain one. The two
// never stand side by side under the lock once a conversion cut off has been finished.
const char* journalNameIn(int folderFd) {
    return isThere(folderFd, kSealedName) ? kSealedName : kJournalName;
}

// What the start finishes before a copy is taken, so that it holds whole records: a cut write of the
// encrypted journal finished from its own redo file; for the plain journal the start's steps that leave
// whole records (a draft is left for the program's start, which tells the person of it).
void makeWholeRecords(int folderFd, const std::string& folder) {
    if (isThere(folderFd, kSealedName)) {
        store::replayRedo(folder, store::kSealedJournal);
    } else {
        journal::startUp(folder, journal::StartSteps::WholeRecords);
    }
}

// Whether the encrypted journal's bytes are what the program can open: a whole header of this version
// and whole records after it. Empty where they are, else what is wrong, in words.
std::string sealedProblem(int fd, const std::string& path, int64_t length) {
    std::vector<unsigned char> header(sealed::kHeaderSize);
    header.resize(readAt(fd, path, header.data(), header.size(), 0));
    switch (sealed::examineHeader(header)) {
        case sealed::HeaderStatus::Opened: break;
        case sealed::HeaderStatus::NotSealed: return "its entries.sealed is not an encrypted journal";
        case sealed::HeaderStatus::UnknownVersion:
            return "its entries.sealed is of a later version than this one reads";
        case sealed::HeaderStatus::Truncated: return "its entries.sealed ends inside its header";
        default: return "the header of its entries.sealed is damaged";
    }
    const store::RecordShape shape = store::kSealedJournal.shape;
    if ((length - shape.headerLength) % shape.recordLength != 0)
        return "its entries.sealed does not end at a whole entry";
    return {};
}

// What stands under a name that should be a folder, said as the reason it is not taken for one.
std::string notFolderReason(int folderFd, const std::string& name) {
    const int fd = sysCalls().openat(folderFd, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC, 0);
    struct stat info {};
    const bool known = fd >= 0 && sysCalls().fstat(fd, &info) == 0;
    if (fd >= 0) sysCalls().close(fd);
    if (!known) return "it is not a folder";
    if (S_ISLNK(info.st_mode)) return "it is a symbolic link, not a folder";
    if (S_ISREG(info.st_mode)) return "it is a plain file, not a folder";
    const char* kind = fileKindName(info.st_mode);
    return kind != nullptr ? std::string("it is ") + kind + ", not a folder" : "it is not a folder";
}

// Opens `name` in the open folder, never through a link and never waiting on a pipe: as a folder, or as
// a plain file. -1 where there is nothing of that name (and O_CREAT is not asked for). `others` says
// whether a plain file may have other names: the journal's own files may not, but a backup's entries.dat
// is a second name of the newest backup's where the journal had not changed, so reads inside backups/
// allow it.
int openIn(int folderFd, const std::string& folderPath, const std::string& name, int flags, bool asFolder,
           OtherNames others = OtherNames::Refused) {
    const std::string path = pathIn(folderPath, name);
    if (!asFolder) return store::openCheckedIn(folderFd, name, path, flags, others);
    const int fd = store::openFolder(folderFd, name, flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd >= 0) return fd;
    const int error = errno;
    if (error == ENOENT && (flags & O_CREAT) == 0) return -1;
    if (error == ENOTDIR) throw StoreError(path, "open", error, notFolderReason(folderFd, name));
    if (error == ELOOP) throw StoreError(path, "open", error, "it is a symbolic link, not a plain file");
    throw StoreError(path, "open", error);
}

// A read of a file inside backups/, which may share its file with another backup.
int openBackupFile(int folderFd, const std::string& folderPath, const std::string& name) {
    return openIn(folderFd, folderPath, name, O_RDONLY, false, OtherNames::Allowed);
}

// Whether every byte of the open file, `length` bytes long, is zero.
bool holdsOnlyZeroBytes(int fd, const std::string& path, int64_t length) {
    std::vector<unsigned char> block(size_t{1} << 20);
    for (int64_t at = 0; at < length;) {
        const size_t got = readAt(fd, path, block.data(), block.size(), at);
        if (got == 0) break;
        if (std::any_of(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(got),
                        [](unsigned char b) { return b != 0; }))
            return false;
        at += static_cast<int64_t>(got);
    }
    return true;
}

// Removes `name` from the folder: a folder with what it holds, or a file or a link (the link itself,
// never what it points to). Nothing there is fine.
void removeTree(int folderFd, const std::string& folderPath, const std::string& name) {
    const std::string path = pathIn(folderPath, name);
    const int fd = store::openFolder(folderFd, name, O_NOFOLLOW);
    if (fd < 0) {
        if (errno == ENOENT) return;
        if (errno != ENOTDIR && errno != ELOOP) failWithErrno(path, "delete");
        if (sysCalls().unlinkat(folderFd, name.c_str(), 0) != 0 && errno != ENOENT)
            failWithErrno(path, "delete");
        return;
    }
    Fd held(fd);
    for (const std::string& inside : store::namesInFolder(held.fd(), path)) {
        if (sysCalls().unlinkat(held.fd(), inside.c_str(), 0) == 0) continue;
        const int error = errno;
        if (error == EISDIR || error == EPERM) {
            removeTree(held.fd(), path, inside);
        } else if (error != ENOENT) {
            throw StoreError(pathIn(path, inside), "delete", error);
        }
    }
    held = Fd();
    if (sysCalls().unlinkat(folderFd, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)
        failWithErrno(path, "delete");
}

// The kernel copies where it can (copy_file_range: a file system with reflinks shares the blocks instead
// of copying them); where it cannot between these two files, large blocks are read and written. Either
// way the copy goes a few megabytes at a time, each sent on to the disk before the next.
void copyBytes(int from, const std::string& fromPath, int to, const std::string& toPath, int64_t length) {
    int64_t done = 0;
    bool kernel = true;
    std::vector<unsigned char> block;
    store::EarlyWriteback writeback(to);
    while (done < length) {
        if (kernel) {
            off_t in = static_cast<off_t>(done), out = static_cast<off_t>(done);
            const auto step = static_cast<size_t>(std::min(length - done, store::EarlyWriteback::kStep));
            const ssize_t moved = sysCalls().copy_file_range(from, &in, to, &out, step, 0);
            if (moved > 0) {
                done += moved;
                writeback.wroteUpTo(done);
                continue;
            }
            if (moved == 0) return;  // the file is shorter than it was
            if (errno == EINTR) continue;
            if (errno != ENOSYS && errno != EXDEV && errno != EOPNOTSUPP && errno != EINVAL)
                failWithErrno(toPath, "write");
            kernel = false;
        }
        // The rest in large blocks, to the end of the file as it is now.
        block.resize(size_t{1} << 20);
        store::copyRange(from, fromPath, done, to, toPath, done, length - done, block, writeback);
        return;
    }
}

// Copies the open file into a new file `name` of the open folder, flushed and closed.
void copyInto(int from, const std::string& fromPath, int folderFd, const std::string& folderPath,
              const char* name) {
    const int64_t length = fileLength(from, fromPath);
    const std::string path = pathIn(folderPath, name);
    Fd out(openIn(folderFd, folderPath, name, O_RDWR | O_CREAT | O_EXCL, false));
    copyBytes(from, fromPath, out.fd(), path, length);
    syncFile(out.fd(), path);
    closeFile(out.release(), path);
}

// What a journal file is: the same file, of the same length, with the same last change of its bytes and
// of anything about it. Any write, cut, rename or replacement changes one of them.
std::string stampOf(const struct stat& info) {
    return std::to_string(info.st_dev) + " " + std::to_string(info.st_ino) + " " +
           std::to_string(info.st_size) + " " + std::to_string(info.st_mtim.tv_sec) + "." +
           std::to_string(info.st_mtim.tv_nsec) + " " + std::to_string(info.st_ctim.tv_sec) + "." +
           std::to_string(info.st_ctim.tv_nsec) + "\n";
}

struct stat statOf(int fd, const std::string& path) {
    struct stat info {};
    if (sysCalls().fstat(fd, &info) != 0) failWithErrno(path, "read the length of");
    return info;
}

// The stamp kept in a backup folder, or "" where it has none.
std::string readStamp(int folderFd, const std::string& folderPath) {
    const std::string path = pathIn(folderPath, kStampName);
    Fd fd(openBackupFile(folderFd, folderPath, kStampName));
    if (!fd.isOpen()) return {};
    std::string stamp(256, '\0');
    stamp.resize(readAt(fd.fd(), path, stamp.data(), stamp.size(), 0));
    return stamp;
}

// Whether the newest backup before `name` holds this very journal, stamped as `stamp`; if so its
// entries.dat is given a second name in `into`. Any doubt, or a file system without hard links, and the
// journal is copied instead.
bool linkUnchanged(int backupsFd, const std::string& backupsPath, const std::string& name,
                   const std::string& stamp, int64_t length, int intoFd, const char* journalName) {
    std::vector<std::string> earlier;
    for (const std::string& other : store::namesInFolder(backupsFd, backupsPath)) {
        if (isBackupName(other) && other < name) earlier.push_back(other);
    }
    if (earlier.empty()) return false;
    const std::string newest = *std::max_element(earlier.begin(), earlier.end());
    try {
        const std::string newestPath = pathIn(backupsPath, newest);
        Fd folder(openIn(backupsFd, backupsPath, newest, O_RDONLY, true));
        if (!folder.isOpen() || readStamp(folder.fd(), newestPath) != stamp) return false;
        Fd copy(openBackupFile(folder.fd(), newestPath, journalName));
        if (!copy.isOpen() || fileLength(copy.fd(), pathIn(newestPath, journalName)) != length) return false;
        return sysCalls().linkat(folder.fd(), journalName, intoFd, journalName, 0) == 0;
    } catch (const StoreError&) {
        return false;
    }
}

// Keeps the journal of the folder (with its password file, and its draft where asked) as backup `name`:
// built as name.partial, flushed, renamed. NothingToKeep where there is no journal or an empty one. Of
// the encrypted journal only entries.sealed (and its draft where asked) is kept, byte for byte as it is:
// it has no password file, and nothing of it is ever opened here.
BackupMade takeBackup(int folderFd, const std::string& folder, int backupsFd, const std::string& backupsPath,
                      const std::string& name, bool withDraft, const std::function<void()>& beforeCopy = {}) {
    const char* journalName = journalNameIn(folderFd);
    const bool sealedJournal = journalName == kSealedName;
    const std::string journalPath = pathIn(folder, journalName);
    Fd journal(openIn(folderFd, folder, journalName, O_RDONLY, false));
    if (!journal.isOpen()) return BackupMade::NothingToKeep;
    const struct stat before = statOf(journal.fd(), journalPath);
    if (before.st_size == 0) return BackupMade::NothingToKeep;

    const std::string partial = name + std::string(kPartial);
    const std::string partialPath = pathIn(backupsPath, partial);
    removeTree(backupsFd, backupsPath, partial);
    if (sysCalls().mkdirat(backupsFd, partial.c_str(), 0700) != 0)
        failWithErrno(partialPath, "create the folder");
    try {
        Fd into(openIn(backupsFd, backupsPath, partial, O_RDONLY, true));
        const std::string stamp = stampOf(before);
        const bool linked =
            linkUnchanged(backupsFd, backupsPath, name, stamp, before.st_size, into.fd(), journalName);
        if (!linked) {
            // A disk without room for the copy is found before the copy begins, while the failure can
            // still be told to the program that is about to start.
            const std::string copyPath = pathIn(partialPath, journalName);
            struct statvfs room {};
            if (fstatvfs(into.fd(), &room) == 0 &&
                static_cast<uint64_t>(room.f_bavail) * room.f_frsize < static_cast<uint64_t>(before.st_size))
                throw StoreError(copyPath, "write", ENOSPC);
        }
        // From here on, a copy or not, every step waits for the disk (the flushes); nothing of it needs
        // to come before the program starts.
        if (beforeCopy) beforeCopy();
        if (!linked) copyInto(journal.fd(), journalPath, into.fd(), partialPath, journalName);
        // Stamped only where the journal did not change while it was copied, so that a stamp always
        // stands for the bytes beside it.
        if (stampOf(statOf(journal.fd(), journalPath)) == stamp) {
            const std::string stampPath = pathIn(partialPath, kStampName);
            Fd out(openIn(into.fd(), partialPath, kStampName, O_RDWR | O_CREAT | O_EXCL, false));
            writeAt(out.fd(), stampPath, stamp.data(), stamp.size(), 0);
            syncFile(out.fd(), stampPath);
            closeFile(out.release(), stampPath);
        }
        // The plain journal's password file, and the draft where asked: the encrypted journal's own,
        // which holds sealed bytes only, like the journal.
        std::vector<const char*> sides;
        if (!sealedJournal) sides.push_back(kPasswordName);
        if (withDraft) sides.push_back(sealedJournal ? store::kSealedDraftName : kDraftName);
        for (const char* side : sides) {
            Fd file(openIn(folderFd, folder, side, O_RDONLY, false));
            if (file.isOpen()) copyInto(file.fd(), pathIn(folder, side), into.fd(), partialPath, side);
        }
        // On the disk before it counts as a backup, so that a power cut cannot leave empty files under
        // the day's name.
        syncFile(into.fd(), partialPath);
        if (sysCalls().renameat(backupsFd, partial.c_str(), backupsFd, name.c_str()) != 0)
            failWithErrno(partialPath, "rename");
        syncFile(backupsFd, backupsPath);
        return linked ? BackupMade::Linked : BackupMade::Copied;
    } catch (...) {
        // A copy cut off is never kept; should even the removal fail, the next backup clears it.
        try {
            removeTree(backupsFd, backupsPath, partial);
        } catch (const StoreError&) {
        }
        throw;
    }
}

// backups/ in the open journal folder, made (0700) where asked and missing; -1 where it is missing.
int openBackups(int folderFd, const std::string& folder, bool create) {
    const std::string path = pathIn(folder, kBackupsName);
    int fd = openIn(folderFd, folder, kBackupsName, O_RDONLY, true);
    if (fd >= 0 || !create) return fd;
    if (sysCalls().mkdirat(folderFd, kBackupsName, 0700) != 0 && errno != EEXIST)
        failWithErrno(path, "create the folder");
    return openIn(folderFd, folder, kBackupsName, O_RDONLY, true);
}

// The last kKeptDays days stay, with the before-restore copies of those days; older ones go. A backup
// that cannot be removed stays: the journal starts all the same.
// `beforeRemoving` is called once there is something to remove, before the first removal.
void removeOldBackups(int backupsFd, const std::string& backupsPath,
                      const std::function<void()>& beforeRemoving) {
    std::vector<std::string> names, days;
    for (const std::string& name : store::namesInFolder(backupsFd, backupsPath)) {
        if (!isBackupName(name)) continue;
        names.push_back(name);
        if (isDayName(name)) days.push_back(name);
    }
    if (days.size() <= static_cast<size_t>(kKeptDays)) return;
    std::sort(days.begin(), days.end());
    const std::string& oldestKept = days[days.size() - kKeptDays];
    bool told = false;
    for (const std::string& name : names) {
        if (name.substr(0, 10) >= oldestKept) continue;
        if (!told && beforeRemoving) beforeRemoving();
        told = true;
        try {
            removeTree(backupsFd, backupsPath, name);
        } catch (const StoreError&) {
        }
    }
}

bool allDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool isDayName(std::string_view name) {
    return name.size() == 10 && allDigits(name.substr(0, 4)) && name[4] == '-' &&
           allDigits(name.substr(5, 2)) && name[7] == '-' && allDigits(name.substr(8, 2));
}

bool isBackupName(std::string_view name) {
    if (name.size() < 10 || !isDayName(name.substr(0, 10))) return false;
    std::string_view rest = name.substr(10);
    if (rest.empty()) return true;
    if (!rest.starts_with(kBeforeRestore)) return false;
    rest.remove_prefix(kBeforeRestore.size());
    return rest.empty() ||
           (rest.size() >= 2 && rest[0] == '-' && rest[1] != '0' && allDigits(rest.substr(1)));
}

BackupMade makeDailyBackup(const std::string& folder, const std::string& day,
                           const std::function<void()>& goBeside) {
    const std::string where = folder.empty() ? "." : folder;
    Fd folderFd(store::openFolder(AT_FDCWD, where));
    if (!folderFd.isOpen()) failWithErrno(where, "open the folder");
    // A folder without a journal, or with only a deletion's copy that is to become it, has nothing to keep
    // yet; no backups/ folder is made for it.
    if (!isThere(folderFd.fd(), kJournalName) && !isThere(folderFd.fd(), store::kScratchName) &&
        !isThere(folderFd.fd(), kSealedName))
        return BackupMade::NothingToKeep;
    const std::string backupsPath = pathIn(folder, kBackupsName);
    Fd backups(openBackups(folderFd.fd(), folder, true));
    // The backup's mark before the folder's lock, and let go after it: whoever finds the folder held
    // and the mark held too knows it is the backup, and waits (store/journal_lock.h).
    store::BackupMark mark;
    if (!mark.tryHold(backups.fd(), backupsPath)) return BackupMade::AlreadyMade;
    JournalLock lock;
    if (!lock.tryLock(folder)) return BackupMade::JournalOpen;
    BackupMade made = BackupMade::NothingToKeep;
    bool beside = false;
    {
        // A restore cut off is finished (or, never decided, thrown away) before the journal is copied.
        store::finishPendingRestore(lock.folderFd(), folder);
        // So is a conversion cut off, so that the copy is of the one journal that stands.
        journal::finishCutConversion(lock.folderFd(), folder);
        // What the program would finish at its start is finished first, so that the copy holds whole
        // records.
        makeWholeRecords(lock.folderFd(), folder);
        const char* journalName = journalNameIn(lock.folderFd());
        Fd journal(openIn(lock.folderFd(), folder, journalName, O_RDONLY, false));
        if (!journal.isOpen() || fileLength(journal.fd(), pathIn(folder, journalName)) == 0)
            return BackupMade::NothingToKeep;
        Fd today(openIn(backups.fd(), backupsPath, day, O_RDONLY, true));
        if (today.isOpen()) return BackupMade::AlreadyMade;
        for (const std::string& name : store::namesInFolder(backups.fd(), backupsPath)) {
            if (name.ends_with(kPartial)) removeTree(backups.fd(), backupsPath, name);
        }
        made = takeBackup(lock.folderFd(), folder, backups.fd(), backupsPath, day, false, [&] {
            if (goBeside) goBeside();
            beside = true;
        });
    }
    // The program may go on from here; the oldest backups go after, under the mark alone, and beside
    // the program too where no copy went there before them (removing a copy of a large journal frees
    // its blocks, which takes a while).
    lock.release();
    removeOldBackups(backups.fd(), backupsPath, [&] {
        if (!beside && goBeside) goBeside();
    });
    return made;
}

std::vector<BackupInfo> listBackups(const std::string& folder) {
    std::vector<BackupInfo> found;
    const std::string backupsPath = pathIn(folder, kBackupsName);
    Fd folderFd(store::openFolder(AT_FDCWD, folder));
    if (!folderFd.isOpen()) {
        if (errno == ENOENT) return found;
        failWithErrno(folder, "open the folder");
    }
    Fd backups(openBackups(folderFd.fd(), folder, false));
    if (!backups.isOpen()) return found;
    std::vector<std::string> names;
    for (const std::string& name : store::namesInFolder(backups.fd(), backupsPath)) {
        if (isBackupName(name)) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        BackupInfo info;
        info.name = name;
        const std::string path = pathIn(backupsPath, name);
        try {
            Fd backup(openIn(backups.fd(), backupsPath, name, O_RDONLY, true));
            Fd sealedJournal(openBackupFile(backup.fd(), path, kSealedName));
            Fd journal(sealedJournal.isOpen() ? Fd() : Fd(openBackupFile(backup.fd(), path, kJournalName)));
            if (sealedJournal.isOpen()) {
                info.sealed = true;
                const std::string journalPath = pathIn(path, kSealedName);
                info.length = fileLength(sealedJournal.fd(), journalPath);
                info.entryCount = store::kSealedJournal.shape.countOf(info.length);
                info.problem = sealedProblem(sealedJournal.fd(), journalPath, info.length);
            } else if (!journal.isOpen()) {
                info.problem = "it has no entries.dat";
            } else {
                info.length = fileLength(journal.fd(), pathIn(path, kJournalName));
                const JournalShape shape = journalShape(info.length);
                info.entryCount = shape.entryCount;
                if (info.length > 0 &&
                    (shape.lastRecordBytes < kEntryRecordLength || shape.uncountedBytes > 0)) {
                    info.problem = "its entries.dat does not end at a whole entry";
                }
            }
            Fd password(openBackupFile(backup.fd(), path, kPasswordName));
            info.hasPassword = password.isOpen();
        } catch (const StoreError& error) {
            info.problem =
                error.file().substr(folder.size() + (folder.ends_with('/') ? 0 : 1)) + ": " + error.reason();
        }
        found.push_back(info);
    }
    return found;
}

RestoreOutcome restoreBackup(const std::string& folder, const std::string& name, const std::string& today,
                             ZeroBytes zeroBytes) {
    RestoreOutcome outcome;
    if (!isBackupName(name)) return outcome;
    JournalLock lock;
    // A backup still copying is waited for; the program is not.
    if (!lock.lockAfterBackup(folder)) {
        outcome.result = RestoreResult::JournalOpen;
        return outcome;
    }
    const int folderFd = lock.folderFd();
    // A restore decided before and cut off is finished first: the journal kept below is then the one it
    // restored.
    store::finishPendingRestore(folderFd, folder);
    const std::string backupsPath = pathIn(folder, kBackupsName);
    Fd backups(openBackups(folderFd, folder, false));
    if (!backups.isOpen()) return outcome;
    const std::string backupPath = pathIn(backupsPath, name);
    Fd backup(openIn(backups.fd(), backupsPath, name, O_RDONLY, true));
    if (!backup.isOpen()) return outcome;

    // The backup is judged before anything of the journal changes. A backup of the encrypted journal
    // is judged by what tells without its key: its header and its length.
    const char* backupName = journalNameIn(backup.fd());
    outcome.sealed = backupName == kSealedName;
    const std::string sourcePath = pathIn(backupPath, backupName);
    Fd source(openBackupFile(backup.fd(), backupPath, backupName));
    if (!source.isOpen()) {
        outcome.result = RestoreResult::DamagedBackup;
        outcome.problems.push_back(std::string(kJournalName) + ": missing");
        return outcome;
    }
    const int64_t length = fileLength(source.fd(), sourcePath);
    if (outcome.sealed) {
        outcome.entryCount = store::kSealedJournal.shape.countOf(length);
        if (const std::string problem = sealedProblem(source.fd(), sourcePath, length); !problem.empty()) {
            outcome.result = RestoreResult::DamagedBackup;
            outcome.problems.push_back(problem);
            return outcome;
        }
    }
    const JournalSurvey survey =
        outcome.sealed ? JournalSurvey{} : surveyJournal(source.fd(), sourcePath, length);
    if (!outcome.sealed) outcome.entryCount = survey.shape.entryCount;
    if (!outcome.sealed && !journalIsSound(survey)) {
        outcome.result = RestoreResult::DamagedBackup;
        for (const Finding& finding : describeJournal(survey, kJournalName)) {
            if (finding.odd) outcome.problems.push_back(finding.text);
        }
        return outcome;
    }
    // A file of nothing but zero bytes is what a disk leaves of a file whose writes never reached it:
    // such a backup would put blank entries in the journal's place, so it takes the person's word.
    if (!outcome.sealed && zeroBytes == ZeroBytes::Refused && length > 0 &&
        holdsOnlyZeroBytes(source.fd(), sourcePath, length)) {
        outcome.result = RestoreResult::OnlyZeroBytes;
        return outcome;
    }
    // The encrypted journal has no password file: one beside its backup is not its own.
    Fd password(outcome.sealed ? Fd() : Fd(openBackupFile(backup.fd(), backupPath, kPasswordName)));

    // The journal as it is, made whole as its next start would make it, is kept before it is replaced;
    // a conversion cut off is finished first, so that it is the one journal that stands.
    journal::finishCutConversion(folderFd, folder);
    makeWholeRecords(folderFd, folder);
    outcome.wasSealed = isThere(folderFd, kSealedName);
    std::string keptAs = today + std::string(kBeforeRestore);
    for (int n = 2; Fd(openIn(backups.fd(), backupsPath, keptAs, O_RDONLY, true)).isOpen(); ++n)
        keptAs = today + std::string(kBeforeRestore) + "-" + std::to_string(n);
    if (takeBackup(folderFd, folder, backups.fd(), backupsPath, keptAs, true) != BackupMade::NothingToKeep)
        outcome.keptAs = keptAs;

    // The pair to put back is copied beside the journal, flushed, and only then decided by one rename;
    // what a kill leaves before that rename is thrown away, what it leaves after it is finished by the
    // next holder of the lock (store/pending_restore.h).
    const std::string partialPath = pathIn(backupsPath, store::kRestorePartialName);
    if (sysCalls().mkdirat(backups.fd(), store::kRestorePartialName, 0700) != 0)
        failWithErrno(partialPath, "create the folder");
    {
        Fd partial(openIn(backups.fd(), backupsPath, store::kRestorePartialName, O_RDONLY, true));
        copyInto(source.fd(), sourcePath, partial.fd(), partialPath, backupName);
        if (password.isOpen()) {
            copyInto(password.fd(), pathIn(backupPath, kPasswordName), partial.fd(), partialPath,
                     kPasswordName);
        } else {
            const std::string markPath = pathIn(partialPath, store::kRestoreWithoutPasswordName);
            Fd mark(openIn(partial.fd(), partialPath, store::kRestoreWithoutPasswordName,
                           O_RDWR | O_CREAT | O_EXCL, false));
            closeFile(mark.release(), markPath);
        }
        syncFile(partial.fd(), partialPath);
    }
    if (sysCalls().renameat(backups.fd(), store::kRestorePartialName, backups.fd(),
                            store::kRestoreReadyName) != 0)
        failWithErrno(partialPath, "rename");
    syncFile(backups.fd(), backupsPath);
    store::finishPendingRestore(folderFd, folder);

    outcome.result = RestoreResult::Restored;
    return outcome;
}

}  // namespace backup
