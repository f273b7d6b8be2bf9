#include "store/pending_restore.h"

#include <fcntl.h>

#include <cerrno>
#include <vector>

#include "store/descriptor.h"
#include "store/file_io.h"
#include "store/journal_files.h"
#include "store/store_error.h"
#include "store/sys_calls.h"

namespace store {

namespace {

// The folder `name` of the open folder, never through a link; -1 where there is none.
int openSubfolder(int folderFd, const std::string& folderPath, const char* name) {
    const int fd = openFolder(folderFd, name, O_NOFOLLOW);
    if (fd >= 0 || errno == ENOENT) return fd;
    const int error = errno;
    const std::string path = pathIn(folderPath, name);
    if (error == ENOTDIR || error == ELOOP) throw StoreError(path, "open", error, "it is not a folder");
    throw StoreError(path, "open the folder", error);
}

// Whether the open folder holds something by that name.
bool holds(int folderFd, const std::string& folderPath, const char* name) {
    const int fd = sysCalls().openat(folderFd, name, O_PATH | O_NOFOLLOW | O_CLOEXEC, 0);
    if (fd >= 0) {
        sysCalls().close(fd);
        return true;
    }
    if (errno != ENOENT) failWithErrno(pathIn(folderPath, name), "open");
    return false;
}

void removeName(int folderFd, const std::string& folderPath, const char* name) {
    if (sysCalls().unlinkat(folderFd, name, 0) != 0 && errno != ENOENT)
        failWithErrno(pathIn(folderPath, name), "delete");
}

// Moves `name` from the open folder `from` into `to` under the same name, where it is still there.
void moveIfThere(int from, const std::string& fromPath, int to, const char* name) {
    if (sysCalls().renameat(from, name, to, name) != 0 && errno != ENOENT)
        failWithErrno(pathIn(fromPath, name), "rename");
}

// Removes the flat folder `name` of the open folder `parentFd` with the files in it.
void removeFlatFolder(int parentFd, const std::string& parentPath, const char* name) {
    const std::string path = pathIn(parentPath, name);
    const int fd = openFolder(parentFd, name, O_NOFOLLOW);
    if (fd < 0) {
        if (errno == ENOENT) return;
        failWithErrno(path, "open the folder");
    }
    Descriptor folder(fd);
    for (const std::string& inside : namesInFolder(fd, path)) {
        if (sysCalls().unlinkat(fd, inside.c_str(), 0) != 0 && errno != ENOENT)
            failWithErrno(pathIn(path, inside), "delete");
    }
    if (sysCalls().unlinkat(parentFd, name, AT_REMOVEDIR) != 0 && errno != ENOENT)
        failWithErrno(path, "delete");
}

}  // namespace

void finishPendingRestore(int folderFd, const std::string& folder) {
    const std::string backupsPath = pathIn(folder, kBackupsName);
    // No restore is ever made through anything but a folder: what else stands in the place of backups/
    // is for the backups to name.
    const int backupsFd = openFolder(folderFd, kBackupsName, O_NOFOLLOW);
    if (backupsFd < 0 && (errno == ENOENT || errno == ENOTDIR || errno == ELOOP)) return;
    if (backupsFd < 0) failWithErrno(backupsPath, "open the folder");
    Descriptor backups(backupsFd);
    const std::string readyPath = pathIn(backupsPath, kRestoreReadyName);
    Descriptor ready(openSubfolder(backups.fd(), backupsPath, kRestoreReadyName));
    if (ready.isOpen()) {
        // Which journal is put back: the plain one or the encrypted one. Once it has been moved in, ready
        // holds neither, and what it replaced has gone already.
        const bool sealedBack = holds(ready.fd(), readyPath, kSealedName);
        const bool plainBack = holds(ready.fd(), readyPath, kJournalName);
        // What the replaced journal left beside it goes first, and for good: a draft or a redo record of
        // the old journal must never reach the restored one, nor a plain journal's copy of a deletion
        // stay in the clear beside an encrypted one.
        removeName(folderFd, folder, kDraftName);
        removeName(folderFd, folder, kRedoName);
        removeName(folderFd, folder, kSealedRedoName);
        removeName(folderFd, folder, kSealedDraftName);
        if (sealedBack) removeName(folderFd, folder, kScratchName);
        if (plainBack) removeName(folderFd, folder, kSealedScratchName);
        syncFile(folderFd, folder.empty() ? "." : folder);
        // The password before the journal: cut between the two, the journal beside it is still the old
        // one, and the next finish moves it in.
        const int without = sysCalls().openat(ready.fd(), kRestoreWithoutPasswordName,
                                              O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0);
        if (without >= 0) {
            sysCalls().close(without);
            removeName(folderFd, folder, kPasswordName);
        } else if (errno != ENOENT) {
            failWithErrno(pathIn(readyPath, kRestoreWithoutPasswordName), "open");
        } else {
            moveIfThere(ready.fd(), readyPath, folderFd, kPasswordName);
        }
        // A journal of the other kind goes before this one comes in, and that is on the disk first: the
        // two side by side would read as an encryption cut off, whose finish removes the plain one.
        // Cut here, the folder holds no journal but the decided restore, which the next holder finishes.
        if (sealedBack || plainBack) {
            removeName(folderFd, folder, sealedBack ? kJournalName : kSealedName);
            syncFile(folderFd, folder.empty() ? "." : folder);
        }
        moveIfThere(ready.fd(), readyPath, folderFd, kJournalName);
        moveIfThere(ready.fd(), readyPath, folderFd, kSealedName);
        syncFile(folderFd, folder.empty() ? "." : folder);
        ready = Descriptor();
        removeFlatFolder(backups.fd(), backupsPath, kRestoreReadyName);
        syncFile(backups.fd(), backupsPath);
    }
    // A restore never decided: the journal beside it was never touched, and its copy is thrown away.
    removeFlatFolder(backups.fd(), backupsPath, kRestorePartialName);
}

}  // namespace store
