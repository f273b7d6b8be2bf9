#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <sys/types.h>

namespace store {

// Thin wrappers over the system calls of the table in sys_calls.h. Each one throws StoreError naming the
// file on failure; none retries except where the system asks for it (EINTR, a short transfer).

// The path of a plain file name in a folder.
std::string pathIn(const std::string& folder, const std::string& name);
// The folder part of a path, with its slash ("/home/a/" of "/home/a/entries.dat"); empty for a bare
// name, which pathIn and syncFolder take as the current folder.
std::string folderOf(const std::string& path);

// Every file next to the journal is opened without following a symbolic link in its own name and
// without waiting on a pipe, and is used only once it is known to be a plain file: a link, a pipe, a
// device or a folder put in the place of one of the journal's files fails with a StoreError that names
// it and says what it is, and nothing is read or written through it.

// Opens for reading and writing, creating the file empty (owner-only, 0600) where it does not exist.
int openFile(const std::string& path);
// Creates a new file for reading and writing (0600); fails where a file of that name exists already, so
// that two writers can never share one scratch file.
int openNewFile(const std::string& path);
// Opens an existing plain file for reading only; -1 where there is none of that name.
int openForReading(const std::string& path);
// Opens an existing plain file for reading and writing; -1 where there is none of that name.
int openExistingFile(const std::string& path);
// Opens `name` in the open folder `folderFd` (whose path `path` names it in messages) as the opens above
// do: `flags` as for open(2); -1 where there is nothing of that name and O_CREAT is not asked for.
int openFileIn(int folderFd, const std::string& name, const std::string& path, int flags);
// Throws the failure of an open of `file` that failed with `error`: a link in the name's place
// (O_NOFOLLOW) or a folder opened for writing is said as what it is, anything else with the system's
// reason.
[[noreturn]] void failOpen(const std::string& file, const char* operation, int error);
// Throws, naming the file, unless the open descriptor is a plain file.
void requirePlainFile(int fd, const std::string& path);
// What a file of this mode is, said as the reason it cannot be taken as one of the journal's files:
// "it is a named pipe, not a plain file". Empty for a plain file.
std::string notPlainFileReason(mode_t mode);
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
