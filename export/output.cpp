#include "export/output.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <utility>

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
    stopWriter();
    if (ownsFd_ && fd_ >= 0) store::sysCalls().close(fd_);
    if (!partial_.empty()) store::sysCalls().unlink(partial_.c_str());
}

void Output::write(const char* bytes, size_t size) {
    if (!partial_.empty()) {
        store::writeAt(fd_, name_, bytes, size, written_);
        // The disk may start on these bytes now, while the rest is read and converted, rather than all
        // at the flush at the end. Only a hint: whatever fails to reach the disk, that flush reports.
        (void)::sync_file_range(fd_, written_, static_cast<off_t>(size), SYNC_FILE_RANGE_WRITE);
        written_ += static_cast<int64_t>(size);
        return;
    }
    // Standard output, a pipe or a device: written where it stands.
    size_t done = 0;
    while (done < size) {
        const ssize_t put = ::write(fd_, bytes + done, size - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            store::failWithErrno(name_, "write");
        }
        done += static_cast<size_t>(put);
    }
}

// The writing thread: each buffer handed over, in turn, until it is told to stop.
void Output::writeHandedOver() {
    std::unique_lock lock(mutex_);
    while (true) {
        changed_.wait(lock, [this] { return handedOver_ != nullptr || stopping_; });
        if (handedOver_ == nullptr) return;
        const char* bytes = handedOver_;
        const size_t size = handedOverSize_;
        lock.unlock();
        std::exception_ptr failure;
        try {
            write(bytes, size);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        failure_ = failure;
        handedOver_ = nullptr;
        changed_.notify_all();
    }
}

void Output::waitForWriter() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return handedOver_ == nullptr; });
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void Output::stopWriter() {
    if (!writer_.joinable()) return;
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    writer_.join();
}

void Output::flush() {
    waitForWriter();
    if (used_ == 0) return;
    {
        const std::lock_guard lock(mutex_);
        handedOver_ = buffer_;
        handedOverSize_ = used_;
    }
    if (!writer_.joinable()) writer_ = std::thread([this] { writeHandedOver(); });
    changed_.notify_all();
    buffer_ = buffer_ == buffers_[0].get() ? buffers_[1].get() : buffers_[0].get();
    used_ = 0;
}

void Output::finish() {
    flush();
    waitForWriter();
    stopWriter();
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
