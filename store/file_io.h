#pragma once

#include <fcntl.h>
#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace store {

// Thin wrappers over the system calls of the table in sys_calls.h. Each one throws StoreError naming the
// file on failure, errno read before anything else; none retries except where the system asks for it
// (EINTR, a short transfer).

// The path of a plain file name in a folder.
std::string pathIn(const std::string& folder, const std::string& name);
// The folder part of a path, with its slash ("/home/a/" of "/home/a/entries.dat"); empty for a bare
// name, which pathIn and syncFolder take as the current folder.
std::string folderOf(const std::string& path);

// Every file of the journal's folder is opened here, by its path or by its name in an open folder, and
// nowhere else: without following a symbolic link in its own name, without waiting on a pipe, never
// becoming the program's terminal, closed on exec, and retried where a signal cut the open short. It is
// used only once it is known to be a plain file, and, unless the caller allows more, one with no other
// name: a link, a pipe, a device, a folder, or a second name (a hard link) of some other file put in the
// place of one of the journal's files is refused, naming it and what it is, and nothing is read or
// written through it.

// Whether an open takes a plain file that has other names too. Only a few opens that read allow it: a
// backup's entries.dat is a second name of the newest backup's where the journal had not changed; a tool
// that only reads takes a journal as it finds it; and the removal of a spent redo file knows its own by
// the inode. Everything the program writes has one name.
enum class OtherNames { Refused, Allowed };

// What a checked open found under a name.
struct CheckedOpen {
    // The open plain file, or -1.
    int fd = -1;
    // Where fd is -1: ENOENT where nothing has that name (and O_CREAT was not asked for); otherwise what
    // stands there was refused, with ELOOP (a symbolic link), EISDIR (a folder opened for writing) or
    // EINVAL (anything else), and `what` names it: "a symbolic link", "a folder", "a named pipe", "a
    // device", "a socket", "a second name (a hard link) of a file that has others", or null for a kind
    // that has no name here.
    int error = 0;
    const char* what = nullptr;
    // For a refusal, the kind of file found: S_IFLNK, S_IFDIR, S_IFIFO, ..., S_IFREG for a second name.
    mode_t kind = 0;
    // The open file's length and inode; not filled for a file that O_EXCL has just made (empty, ours).
    int64_t length = 0;
    uint64_t inode = 0;

    bool absent() const { return fd < 0 && error == ENOENT; }
    bool refused() const { return fd < 0 && error != 0 && error != ENOENT; }
};

// Opens `name` in the open folder `folderFd`, or the path `name` where folderFd is AT_FDCWD; `path`
// names it in messages. `flags` as for open(2) (mode 0600 where it creates). A refusal or a name with
// nothing under it comes back in the result; any other failure throws StoreError(path, operation, the
// system's reason).
CheckedOpen tryOpenChecked(int folderFd, const std::string& name, const std::string& path, int flags,
                           const char* operation, OtherNames others = OtherNames::Refused);
// The same, throwing a refusal as StoreError naming the file and what stands there ("it is a named pipe,
// not a plain file"); -1 only where nothing has that name and O_CREAT is not asked for.
int openChecked(const std::string& path, int flags, const char* operation,
                OtherNames others = OtherNames::Refused);
int openCheckedIn(int folderFd, const std::string& name, const std::string& path, int flags,
                  OtherNames others = OtherNames::Refused);
// The reason a refused open is told with: "it is a symbolic link, not a plain file".
std::string refusalReason(const CheckedOpen& refused);

// The common opens of the journal's files, through openChecked. Opens for reading and writing, creating
// the file empty (owner-only, 0600) where it does not exist.
int openFile(const std::string& path);
// Creates a new file for reading and writing (0600); fails where a file of that name exists already, so
// that two writers can never share one scratch file.
int openNewFile(const std::string& path);
// Opens an existing plain file for reading only; -1 where there is none of that name.
int openForReading(const std::string& path);
// Opens an existing plain file for reading and writing; -1 where there is none of that name.
int openExistingFile(const std::string& path);

// Opens a folder, to read its names, hold it, lock it or flush it: O_RDONLY | O_DIRECTORY | O_CLOEXEC
// and `flags` (O_NOFOLLOW where a link in its place must not be followed), `name` in the open folder
// `folderFd` or the path `name` where folderFd is AT_FDCWD, retried where a signal cut it short. -1 with
// errno where it cannot be opened: the callers tell a missing folder, a file or a link in its place,
// each in its own words.
int openFolder(int folderFd, const std::string& name, int flags = 0);
// The names in the open folder, without "." and ".."; a failure to read it names folderPath.
std::vector<std::string> namesInFolder(int folderFd, const std::string& folderPath);

// What a file of this mode is when it is not a plain file, "a named pipe"; null for a plain file and for
// a kind that has no name here.
const char* fileKindName(mode_t mode);
void closeFile(int fd, const std::string& path);

// Reads up to `count` bytes at `offset`; fewer only where the file ends. Returns the bytes read.
size_t readAt(int fd, const std::string& path, void* buffer, size_t count, int64_t offset);
// Writes all `count` bytes at `offset`, extending the file where needed.
void writeAt(int fd, const std::string& path, const void* buffer, size_t count, int64_t offset);

int64_t fileLength(int fd, const std::string& path);
void syncFile(int fd, const std::string& path);
// Flushes the file's data, and its length where that changed, to the disk (fdatasync).
void syncData(int fd, const std::string& path);
// A long copy into a file that is flushed at its end sends its bytes to the disk while it goes on: each
// time another few megabytes have been written, the kernel is asked to start writing them out, without
// waiting for it. The flush at the end then waits for the last of them, not for all; a copy of hundreds of
// megabytes takes the longer of the copy and the disk's writing, not both one after the other. Nothing is
// made durable here, and a failure to start is left for that flush to report.
class EarlyWriteback {
public:
    // How many bytes are sent to the disk at a time.
    static constexpr int64_t kStep = int64_t{8} << 20;

    explicit EarlyWriteback(int fd) : fd_(fd) {}
    // The file has been written from offset 0 up to `end`.
    void wroteUpTo(int64_t end);

private:
    int fd_;
    int64_t started_ = 0;  // the bytes before this are on their way to the disk
};

// Copies up to `count` bytes at `fromOffset` of one open file to `toOffset` of another, a read and a
// write of up to `block.size()` bytes at a time, telling `writeback` of each write: the one loop of the
// plain copies (a deletion's rebuild, a backup where the kernel cannot copy). Stops early where the file
// read ends; returns the bytes copied.
int64_t copyRange(int fromFd, const std::string& fromPath, int64_t fromOffset, int toFd,
                  const std::string& toPath, int64_t toOffset, int64_t count,
                  std::vector<unsigned char>& block, EarlyWriteback& writeback);

// Cuts the file back to `length` bytes.
void truncateFile(int fd, const std::string& path, int64_t length);

// True when the folder holds an entry of exactly this name, same letter case, found by reading the folder
// itself, so that a file system that folds case still tells "Password.dat" from "password.dat".
bool isPresent(const std::string& folder, const std::string& name);

void removeFile(const std::string& path);
// One rename(2): at every instant either the old or the new file stands at `to`.
void renameFile(const std::string& from, const std::string& to);
// Makes a rename or removal in the folder durable.
void syncFolder(const std::string& folder);

}  // namespace store
