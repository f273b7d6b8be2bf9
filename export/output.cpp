#include "export/output.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "store/store_error.h"

namespace journal_export {
namespace {

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

Output::Output() : name_("standard output"), fd_(STDOUT_FILENO) {}

Output::Output(const std::string& path) : name_(path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        if (S_ISDIR(info.st_mode)) throw store::StoreError(path, "write", EISDIR);
        fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (fd_ < 0) throw store::StoreError(path, "open", errno);
        ownsFd_ = true;
        return;
    }
    std::string pattern = folderOf(path) + "/.wendle-journal-export-XXXXXX";
    fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0) throw store::StoreError(path, "create", errno);
    ownsFd_ = true;
    partial_ = pattern;
    target_ = path;
}

Output::~Output() {
    if (ownsFd_ && fd_ >= 0) ::close(fd_);
    if (!partial_.empty()) ::unlink(partial_.c_str());
}

void Output::flush() {
    size_t done = 0;
    while (done < used_) {
        const ssize_t put = ::write(fd_, buffer_.get() + done, used_ - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            throw store::StoreError(name_, "write", errno);
        }
        done += static_cast<size_t>(put);
    }
    used_ = 0;
}

void Output::finish() {
    flush();
    if (!ownsFd_) return;
    const int fd = fd_;
    fd_ = -1;
    // The export is on the disk before its name can stand for it: a power cut just after the rename
    // must not leave an empty or short file in the place of an older, whole one.
    if (!partial_.empty() && ::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        throw store::StoreError(name_, "flush", error);
    }
    if (::close(fd) != 0 && errno != EINTR) throw store::StoreError(name_, "write", errno);
    if (!partial_.empty()) {
        if (::rename(partial_.c_str(), target_.c_str()) != 0) throw store::StoreError(name_, "create", errno);
        partial_.clear();
        // And the new name on the disk too; a folder that cannot be flushed leaves a whole file all the same.
        const int folder = ::open(folderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            ::fsync(folder);
            ::close(folder);
        }
    }
}

}  // namespace journal_export
