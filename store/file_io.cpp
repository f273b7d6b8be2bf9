#include "store/file_io.h"

#include <dirent.h>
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

// The one open(2) of the store, by path or by name in an open folder, retried where a signal cut it
// short; -1 with errno as the call left it.
int openRetrying(int folderFd, const std::string& name, int flags) {
    for (;;) {
        const int fd = folderFd == AT_FDCWD ? sysCalls().open(name.c_str(), flags, 0600)
                                            : sysCalls().openat(folderFd, name.c_str(), flags, 0600);
        if (fd >= 0 || errno != EINTR) return fd;
    }
}

CheckedOpen refusal(int error, mode_t kind, const char* what) {
    CheckedOpen refused;
    refused.error = error;
    refused.kind = kind;
    refused.what = what;
    return refused;
}

}  // namespace

CheckedOpen tryOpenChecked(int folderFd, const std::string& name, const std::string& path, int flags,
                           const char* operation, OtherNames others) {
    CheckedOpen opened;
    opened.fd = openRetrying(folderFd, name, flags | kSafeOpen);
    if (opened.fd < 0) {
        const int error = errno;
        if (error == ENOENT && (flags & O_CREAT) == 0) return refusal(ENOENT, 0, nullptr);
        // With O_NOFOLLOW a link in the last place of the name fails to open with ELOOP, and a folder
        // opened for writing with EISDIR. O_EXCL never follows a link either: a link in the name's place
        // fails as a file that exists, which a caller making its scratch file tells as that.
        if (error == ELOOP) return refusal(ELOOP, S_IFLNK, "a symbolic link");
        if (error == EISDIR) return refusal(EISDIR, S_IFDIR, fileKindName(S_IFDIR));
        throw StoreError(path, operation, error);
    }
    // A file that O_EXCL has just created is a plain file of ours with one name; anything else is looked
    // at first.
    if ((flags & O_EXCL) != 0) return opened;
    struct stat info {};
    if (sysCalls().fstat(opened.fd, &info) != 0) {
        const int error = errno;
        sysCalls().close(opened.fd);
        throw StoreError(path, operation, error);
    }
    const bool plain = S_ISREG(info.st_mode);
    if (plain && (info.st_nlink <= 1 || others == OtherNames::Allowed)) {
        opened.length = static_cast<int64_t>(info.st_size);
        opened.inode = static_cast<uint64_t>(info.st_ino);
        return opened;
    }
    sysCalls().close(opened.fd);
    return refusal(
        EINVAL, info.st_mode & S_IFMT,
        plain ? "a second name (a hard link) of a file that has others" : fileKindName(info.st_mode));
}

std::string refusalReason(const CheckedOpen& refused) {
    return refused.what != nullptr ? std::string("it is ") + refused.what + ", not a plain file"
                                   : "it is not a plain file";
}

int openChecked(const std::string& path, int flags, const char* operation, OtherNames others) {
    const CheckedOpen opened = tryOpenChecked(AT_FDCWD, path, path, flags, operation, others);
    if (opened.refused()) throw StoreError(path, operation, opened.error, refusalReason(opened));
    return opened.fd;
}

int openCheckedIn(int folderFd, const std::string& name, const std::string& path, int flags,
                  OtherNames others) {
    const CheckedOpen opened = tryOpenChecked(folderFd, name, path, flags, "open", others);
    if (opened.refused()) throw StoreError(path, "open", opened.error, refusalReason(opened));
    return opened.fd;
}

int openFolder(int folderFd, const std::string& name, int flags) {
    return openRetrying(folderFd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | flags);
}

std::vector<std::string> namesInFolder(int folderFd, const std::string& folderPath) {
    // fdopendir takes over the descriptor it is given, so it gets one of its own.
    const int fd = openFolder(folderFd, ".");
    if (fd < 0) failWithErrno(folderPath, "read the folder");
    DIR* dir = sysCalls().fdopendir(fd);
    if (dir == nullptr) {
        const int error = errno;
        sysCalls().close(fd);
        throw StoreError(folderPath, "read the folder", error);
    }
    std::vector<std::string> names;
    errno = 0;
    while (struct dirent* entry = sysCalls().readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
        errno = 0;
    }
    const int error = errno;
    sysCalls().closedir(dir);
    if (error != 0) throw StoreError(folderPath, "read the folder", error);
    return names;
}

const char* fileKindName(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISLNK(mode)) return "a symbolic link";
    if (S_ISSOCK(mode)) return "a socket";
    return nullptr;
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

int openNewFile(const std::string& path) { return openChecked(path, O_RDWR | O_CREAT | O_EXCL, "create"); }

int openForReading(const std::string& path) { return openChecked(path, O_RDONLY, "open"); }

int openExistingFile(const std::string& path) { return openChecked(path, O_RDWR, "open"); }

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
    const int fd = openFolder(AT_FDCWD, where);
    if (fd < 0) failWithErrno(where, "open the folder");
    try {
        syncFile(fd, where);
    } catch (...) {
        sysCalls().close(fd);
        throw;
    }
    closeFile(fd, where);
}

}  // namespace store
