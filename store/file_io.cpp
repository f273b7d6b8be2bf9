#include "store/file_io.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "store/store_error.h"
#include "store/sys_calls.h"

namespace store {
namespace {

// O_NONBLOCK only keeps the open itself from waiting for a writer on a pipe; on the plain file that is
// then required it changes nothing. O_NOCTTY, so that a terminal device never becomes the program's.
constexpr int kSafeOpen = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;

// The one way a file next to the journal is opened, by its path or by its name in an open folder: `open`
// makes the call with the flags given.
template <typename Open>
int openChecked(const std::string& path, int flags, const char* operation, Open open) {
    int fd = -1;
    for (;;) {
        fd = open(flags | kSafeOpen);
        if (fd >= 0) break;
        if (errno == ENOENT && (flags & O_CREAT) == 0) return -1;
        if (errno != EINTR) failOpen(path, operation, errno);
    }
    // A file that O_EXCL has just created is a plain file of ours; anything else is looked at first.
    if ((flags & O_EXCL) != 0) return fd;
    try {
        requirePlainFile(fd, path);
    } catch (...) {
        sysCalls().close(fd);
        throw;
    }
    return fd;
}

int openChecked(const std::string& path, int flags, const char* operation) {
    return openChecked(path, flags, operation,
                       [&](int all) { return sysCalls().open(path.c_str(), all, 0600); });
}

}  // namespace

void failOpen(const std::string& file, const char* operation, int error) {
    if (error == ELOOP) throw StoreError(file, operation, error, "it is a symbolic link, not a plain file");
    if (error == EISDIR) throw StoreError(file, operation, error, notPlainFileReason(S_IFDIR));
    throw StoreError(file, operation, error);
}

const char* fileKindName(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISLNK(mode)) return "a symbolic link";
    if (S_ISSOCK(mode)) return "a socket";
    return nullptr;
}

std::string notPlainFileReason(mode_t mode) {
    if (S_ISREG(mode)) return {};
    const char* kind = fileKindName(mode);
    return kind != nullptr ? std::string("it is ") + kind + ", not a plain file" : "it is not a plain file";
}

void requirePlainFile(int fd, const std::string& path) {
    struct stat info {};
    if (sysCalls().fstat(fd, &info) != 0) failWithErrno(path, "open");
    if (!S_ISREG(info.st_mode)) throw StoreError(path, "open", EINVAL, notPlainFileReason(info.st_mode));
}

std::string pathIn(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

int openFile(const std::string& path) { return openChecked(path, O_RDWR | O_CREAT, "open"); }

int openNewFile(const std::string& path) {
    // O_EXCL never follows a link either: a link in the name's place fails as a file that exists.
    return openChecked(path, O_RDWR | O_CREAT | O_EXCL, "create");
}

int openForReading(const std::string& path) { return openChecked(path, O_RDONLY, "open"); }

int openExistingFile(const std::string& path) { return openChecked(path, O_RDWR, "open"); }

int openFileIn(int folderFd, const std::string& name, const std::string& path, int flags) {
    return openChecked(path, flags, "open",
                       [&](int all) { return sysCalls().openat(folderFd, name.c_str(), all, 0600); });
}

void closeFile(int fd, const std::string& path) {
    // close(2) must not be retried on EINTR: the descriptor is gone either way.
    if (sysCalls().close(fd) != 0 && errno != EINTR) failWithErrno(path, "close");
}

size_t readAt(int fd, const std::string& path, void* buffer, size_t count, int64_t offset) {
    auto* bytes = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < count) {
        const ssize_t got =
            sysCalls().pread(fd, bytes + done, count - done, offset + static_cast<int64_t>(done));
        if (got < 0) {
            if (errno == EINTR) continue;
            failWithErrno(path, "read");
        }
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    return done;
}

void writeAt(int fd, const std::string& path, const void* buffer, size_t count, int64_t offset) {
    const auto* bytes = static_cast<const char*>(buffer);
    size_t done = 0;
    while (done < count) {
        const ssize_t put =
            sysCalls().pwrite(fd, bytes + done, count - done, offset + static_cast<int64_t>(done));
        if (put < 0) {
            if (errno == EINTR) continue;
            failWithErrno(path, "write");
        }
        if (put == 0) throw StoreError(path, "write", ENOSPC);
        done += static_cast<size_t>(put);
    }
}

int64_t fileLength(int fd, const std::string& path) {
    struct stat info {};
    if (sysCalls().fstat(fd, &info) != 0) failWithErrno(path, "read the length of");
    return static_cast<int64_t>(info.st_size);
}

void syncFile(int fd, const std::string& path) {
    for (;;) {
        if (sysCalls().fsync(fd) == 0) return;
        if (errno != EINTR) failWithErrno(path, "flush");
    }
}

void EarlyWriteback::wroteUpTo(int64_t end) {
    if (end - started_ < kStep) return;
    sysCalls().sync_file_range(fd_, started_, end - started_, SYNC_FILE_RANGE_WRITE);
    started_ = end;
}

void syncData(int fd, const std::string& path) {
    for (;;) {
        if (sysCalls().fdatasync(fd) == 0) return;
        if (errno != EINTR) failWithErrno(path, "flush");
    }
}

int64_t copyRange(int fromFd, const std::string& fromPath, int64_t fromOffset, int toFd,
                  const std::string& toPath, int64_t toOffset, int64_t count,
                  std::vector<unsigned char>& block, EarlyWriteback& writeback) {
    int64_t done = 0;
    while (done < count) {
        const size_t want =
            static_cast<size_t>(std::min<int64_t>(count - done, static_cast<int64_t>(block.size())));
        const size_t got = readAt(fromFd, fromPath, block.data(), want, fromOffset + done);
        if (got == 0) break;
        writeAt(toFd, toPath, block.data(), got, toOffset + done);
        done += static_cast<int64_t>(got);
        writeback.wroteUpTo(toOffset + done);
    }
    return done;
}

void truncateFile(int fd, const std::string& path, int64_t length) {
    for (;;) {
        if (sysCalls().ftruncate(fd, static_cast<off_t>(length)) == 0) return;
        if (errno != EINTR) failWithErrno(path, "cut back");
    }
}

bool isPresent(const std::string& folder, const std::string& name) {
    const std::string where = folder.empty() ? "." : folder;
    DIR* dir = sysCalls().opendir(where.c_str());
    if (dir == nullptr) failWithErrno(where, "read the folder");
    bool found = false;
    errno = 0;
    while (struct dirent* entry = sysCalls().readdir(dir)) {
        if (name == entry->d_name) {
            found = true;
            break;
        }
    }
    const int readError = found ? 0 : errno;
    sysCalls().closedir(dir);
    if (readError != 0) throw StoreError(where, "read the folder", readError);
    return found;
}

void removeFile(const std::string& path) {
    if (sysCalls().unlink(path.c_str()) != 0) failWithErrno(path, "delete");
}

void renameFile(const std::string& from, const std::string& to) {
    if (sysCalls().rename(from.c_str(), to.c_str()) != 0) failWithErrno(from, "rename");
}

void syncFolder(const std::string& folder) {
    const std::string where = folder.empty() ? "." : folder;
    int fd = -1;
    for (;;) {
        fd = sysCalls().open(where.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
        if (fd >= 0) break;
        if (errno != EINTR) failWithErrno(where, "open the folder");
    }
    try {
        syncFile(fd, where);
    } catch (...) {
        sysCalls().close(fd);
        throw;
    }
    closeFile(fd, where);
}

}  // namespace store
