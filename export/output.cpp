#include "export/output.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "store/file_io.h"
#include "store/store_error.h"
#include "store/sys_calls.h"

namespace journal_export {
namespace {

// The file beside `path` that the export is written into until it is whole: a name of its own, made
// afresh (O_EXCL, owner-only) with another random tail where one of that name is there.
int createPartial(const std::string& path, std::string& partial) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_int_distribution<size_t> letter(0, sizeof kLetters - 2);
    for (int attempt = 0;; ++attempt) {
        partial = store::folderOf(path) + ".wendle-journal-export-";
        for (int i = 0; i < 6; ++i) partial.push_back(kLetters[letter(random)]);
        try {
            return store::openNewFile(partial);
        } catch (const store::StoreError& error) {
            if (error.errorNumber() == EEXIST && attempt < 100) continue;
            throw store::StoreError(path, "create", error.errorNumber());
        }
    }
}

}  // namespace

Output::Output() : name_("standard output"), fd_(STDOUT_FILENO) {}

Output::Output(const std::string& path) : name_(path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        if (S_ISDIR(info.st_mode)) throw store::StoreError(path, "write", EISDIR);
        fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (fd_ < 0) store::failWithErrno(path, "open");
        ownsFd_ = true;
        return;
    }
    // A file of the export's own is written through the store's calls, as the journal's files are.
    fd_ = createPartial(path, partial_);
    ownsFd_ = true;
    target_ = path;
}

Output::~Output() {
    if (ownsFd_ && fd_ >= 0) store::sysCalls().close(fd_);
    if (!partial_.empty()) store::sysCalls().unlink(partial_.c_str());
}

void Output::flush() {
    if (!partial_.empty()) {
        store::writeAt(fd_, name_, buffer_.get(), used_, written_);
        written_ += static_cast<int64_t>(used_);
        used_ = 0;
        return;
    }
    // Standard output, a pipe or a device: written where it stands.
    size_t done = 0;
    while (done < used_) {
        const ssize_t put = ::write(fd_, buffer_.get() + done, used_ - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            store::failWithErrno(name_, "write");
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
    if (partial_.empty()) {
        if (::close(fd) != 0 && errno != EINTR) store::failWithErrno(name_, "write");
        return;
    }
    // The export is on the disk before its name can stand for it: a power cut just after the rename
    // must not leave an empty or short file in the place of an older, whole one.
    try {
        store::syncFile(fd, name_);
    } catch (...) {
        store::sysCalls().close(fd);
        throw;
    }
    if (store::sysCalls().close(fd) != 0 && errno != EINTR) store::failWithErrno(name_, "write");
    if (store::sysCalls().rename(partial_.c_str(), target_.c_str()) != 0)
        store::failWithErrno(name_, "create");
    partial_.clear();
    // And the new name on the disk too; a folder that cannot be flushed leaves a whole file all the same.
    try {
        store::syncFolder(store::folderOf(target_));
    } catch (const store::StoreError&) {
    }
}

}  // namespace journal_export
