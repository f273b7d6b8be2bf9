#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "store/journal_files.h"

namespace backup {

// The daily backups of a journal, in backups/ inside the journal's folder:
//
//   backups/2024-03-01/entries.dat     the journal as it was at the first start of that day
//   backups/2024-03-01/password.dat    its password file, where it had one
//   backups/2024-03-01/entries.stamp   what the journal was (device, inode, length, times) when copied
//   backups/2024-03-01/entries.sealed  in place of the two above, the encrypted journal's file as it was:
//                                      its sealed bytes alone, never opened, with its stamp
//   backups/2024-03-05-before-restore/ the journal as it was before a restore replaced it
//
// A backup is made under the journal's lock, after a cut-off record write has been finished from its
// redo record, so that it holds whole records only. It is built under the name DAY.partial, flushed,
// and then renamed to its day, so that a backup cut off part way is never taken for a whole one (the
// next backup removes what it left). A journal that has not changed since the newest backup is not
// copied again: its entries.dat is a second name (a hard link) of the newest backup's, so that a week of
// a journal that changed once takes one copy's room. That it has not changed is told by its stamp: the
// journal is the same file (device and inode), of the same length, with the same time of last change of
// its bytes and of anything about it (the ctime, which no program can set back). The last 7 days are
// kept; a before-restore copy goes with the days older than those.
//
// Every name is looked up in a folder held open, never through a link: a link, a pipe or a device put
// in the place of a backup folder or file is named in a store::StoreError and neither followed nor
// written through. The journal's own files are taken only with one name; a file inside backups/ is read
// also where it has others, since a day's entries.dat may share its file with the newest backup's.
//
// This is the backup tool's own code (wendle-journal-backup): it builds on the folder's lock, the journal
// room's start-up (journal::startUp, the steps that leave whole records) and the store's checked opens and
// survey of a journal.

inline constexpr int kKeptDays = 7;

// "YYYY-MM-DD": a day that can name a backup.
bool isDayName(std::string_view name);
// A day, or a day followed by "-before-restore" and perhaps "-2", "-3" ...
bool isBackupName(std::string_view name);

enum class BackupMade {
    Copied,         // a new copy of the journal
    Linked,         // the journal had not changed since the newest backup, which it shares
    AlreadyMade,    // there is a backup of that day already, or another backup is at work
    NothingToKeep,  // no journal yet, or an empty one
    JournalOpen,    // another program holds the journal: it is not backed up under it
};

// The backup of `day` of the journal in `folder`, unless there is one. Takes the journal's lock, with the
// backup's mark on backups/ before it (store/journal_lock.h), for the time it copies, and finishes a
// cut-off restore and a cut-off record write first. Once the backup is known to be needed, with room
// for a copy where it needs one (or has only old backups to remove), `goBeside` (where given) is called
// right before the first step that waits for the disk: the launcher's helper goes on in a process of
// its own there, so that the program can start while the copy runs under the lock. The lock goes when the
// backup is whole, the mark once the oldest backups are removed. Throws StoreError naming the file that could
// not be copied; what the copy left is removed again.
BackupMade makeDailyBackup(const std::string& folder, const std::string& day,
                           const std::function<void()>& goBeside = {});

struct BackupInfo {
    std::string name;
    int64_t length = 0;
    int32_t entryCount = 0;
    bool hasPassword = false;
    // A backup of the encrypted journal: its entries.sealed, as it was.
    bool sealed = false;
    // What is wrong with it, as far as its length and its files tell, or empty.
    std::string problem;
};
// The backups in `folder`, oldest first. Reads only, and takes no lock.
std::vector<BackupInfo> listBackups(const std::string& folder);

enum class RestoreResult {
    Restored,
    JournalOpen,    // a program holds the journal: nothing was changed
    NoSuchBackup,   // nothing was changed
    DamagedBackup,  // its entries.dat is not what a journal can be: nothing was changed
    OnlyZeroBytes,  // every byte of its entries.dat is zero, and that was not allowed: nothing was changed
};

// Whether a backup whose entries.dat holds nothing but zero bytes may be restored.
enum class ZeroBytes { Refused, Allowed };

struct RestoreOutcome {
    RestoreResult result = RestoreResult::NoSuchBackup;
    int32_t entryCount = 0;
    // Where the journal as it was before went ("2024-03-05-before-restore"), empty when there was none.
    std::string keptAs;
    // For a damaged backup, what is wrong with it, one finding a line.
    std::vector<std::string> problems;
    // Whether the backup is of the encrypted journal, and whether the journal it replaced was: where they
    // differ, the restore changed the kind of the journal, which the person is told.
    bool sealed = false;
    bool wasSealed = false;
};

// Puts backup `name` in the place of the journal in `folder`, under the journal's lock. The backup is
// checked first by the rules of the export's --check, and one of nothing but zero bytes is refused
// unless `zeroBytes` allows it; the journal as it was is kept as a backup of its own, named for `today`;
// then the backup's entries.dat and password file (or the word that it has none) are copied into
// backups/restore.partial, flushed, and decided by one rename to restore.ready, which is then finished
// (store/pending_restore.h): the redo and draft files of the journal replaced go, the password file is
// put back or removed, the journal is put back, the folder is flushed. Cut off at any call, the next
// holder of the lock finds the old pair or finishes the restored one, never a mix; and once the restored
// one stands the old one is kept.
RestoreOutcome restoreBackup(const std::string& folder, const std::string& name, const std::string& today,
                             ZeroBytes zeroBytes = ZeroBytes::Refused);

}  // namespace backup
