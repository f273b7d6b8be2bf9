#pragma once

#include <string>

namespace store {

// A restore puts two files back, the journal and its password file, and a folder cannot take two names
// in one step. So the restore is made in two halves, and the switch between them is one rename:
//
//   backups/restore.partial/   the backup's entries.dat and password.dat (or password.none, where the
//                              backup has no password file) copied and flushed; or the backup of an
//                              encrypted journal, its entries.sealed and password.none; not yet a restore
//   backups/restore.ready/     the same folder renamed, flushed: from here on the restore is decided
//
// A restore.partial left by a kill is thrown away; a restore.ready is finished: its files are renamed
// into the journal's folder (the password first, then the journal), the folder flushed, and it goes. A
// journal of the other kind than the one put back (entries.sealed for entries.dat, or the other way) is
// removed, flushed, before the new one comes in.
// Each of those steps can be run again after a kill, so finishing is safe at any point. Every holder of
// the journal's lock (the program, the daily backup, the restore itself) finishes a restore before it
// reads anything, so nobody ever sees the restored journal beside the password file of the old one.
inline constexpr char kRestorePartialName[] = "restore.partial";
inline constexpr char kRestoreReadyName[] = "restore.ready";
// Stands in restore.ready for a backup without a password file: the password file beside the journal
// goes too. A file of its own, not an absence, so that a finish run again after the password file was
// already moved in does not remove it.
inline constexpr char kRestoreWithoutPasswordName[] = "password.none";

// Under the journal's lock, with `folderFd` its folder held open: finishes a decided restore and removes
// one that was never decided. Nothing to do (no backups/, or neither folder) costs one failed open.
// Throws StoreError naming the file that could not be moved or removed.
void finishPendingRestore(int folderFd, const std::string& folder);

}  // namespace store
