#include "password/password_file.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "store/code_page.h"
#include "store/entry_file.h"
#include "store/file_io.h"
#include "store/store_error.h"
#include "store/sys_calls.h"

namespace password {
namespace {

constexpr size_t kRecordBytes = kPasswordRecordLength;
constexpr size_t kBlockBytes = size_t{kPasswordBlockRecords} * kRecordBytes;
static_assert(kBlockBytes <= (size_t{1} << 20));

// The bytes of an old file after its first record are copied in blocks of this size.
constexpr size_t kCopyBytes = size_t{1} << 20;

// Whether one 20-byte record, trimmed and in upper case, equals `typed`. It runs for every record of a
// file that may be huge, so it gives up at the first byte that tells: most records of a wrong answer
// already differ in their first letter.
bool recordEquals(const unsigned char* record, std::string_view typed) {
    size_t first = 0;
    while (first < kRecordBytes && record[first] == ' ') ++first;
    if (first == kRecordBytes) return false;  // all blanks: the empty password, never typed
    if (store::upperCaseByte(record[first]) != static_cast<unsigned char>(typed[0])) return false;
    size_t end = kRecordBytes;
    while (record[end - 1] == ' ') --end;
    if (end - first != typed.size()) return false;
    for (size_t i = 1; i < typed.size(); ++i) {
        if (store::upperCaseByte(record[first + i]) != static_cast<unsigned char>(typed[i])) return false;
    }
    return true;
}

// A descriptor closed on a way out that already failed, without a report: the error on its way is the
// one to tell. The normal ways out close it themselves, with a report.
class ScratchDescriptor {
  public:
    explicit ScratchDescriptor(int fd) : fd_(fd) {}
    ~ScratchDescriptor() {
        if (fd_ >= 0) store::sysCalls().close(fd_);
    }
    ScratchDescriptor(const ScratchDescriptor&) = delete;
    ScratchDescriptor& operator=(const ScratchDescriptor&) = delete;

    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

  private:
    int fd_;
};

[[noreturn]] void failWithErrno(const std::string& file, const char* operation) {
    const int error = errno;
    throw store::StoreError(file, operation, error);
}

// Removes what an earlier set that was cut off left behind; nothing there is fine.
void removeLeftover(const std::string& path) {
    if (store::sysCalls().unlink(path.c_str()) == 0 || errno == ENOENT) return;
    failWithErrno(path, "delete");
}

// The old password file, read-only, or -1 when there is none.
int openOldFile(const std::string& path) {
    for (;;) {
        const int fd = store::sysCalls().open(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
        if (fd >= 0) return fd;
        if (errno == ENOENT) return -1;
        if (errno != EINTR) failWithErrno(path, "open");
    }
}

// Writes the new file whole: record 1, then the old file's bytes from offset 20 on, byte for byte,
// including a last record it holds only in part. Flushed and closed.
void buildNewFile(const std::string& folder, const std::string& tempPath, const PasswordRecord& record) {
    const std::string oldPath = store::pathIn(folder, kPasswordFileName);
    ScratchDescriptor temp(store::openNewFile(tempPath));
    ScratchDescriptor old(openOldFile(oldPath));

    store::writeAt(temp.get(), tempPath, record.PasswordText.data(), record.PasswordText.size(), 0);
    if (old.get() >= 0) {
        const std::unique_ptr<char[]> buffer(new char[kCopyBytes]);
        for (int64_t offset = kPasswordRecordLength;;) {
            const size_t got = store::readAt(old.get(), oldPath, buffer.get(), kCopyBytes, offset);
            if (got == 0) break;
            store::writeAt(temp.get(), tempPath, buffer.get(), got, offset);
            offset += static_cast<int64_t>(got);
            if (got < kCopyBytes) break;  // readAt comes back short only at the end of the file
        }
        // Only read from: closing it cannot lose anything, so its close has nothing to report.
        store::sysCalls().close(old.release());
    }
    store::syncFile(temp.get(), tempPath);
    store::closeFile(temp.release(), tempPath);
}

}  // namespace

bool PasswordFilePresent(const std::string& folder) {
    return store::isPresent(folder, kPasswordFileName);
}

void OpenPasswordFile(PasswordState& state, const std::string& folder) {
    state.PasswordRecordLength = kPasswordRecordLength;
    state.PasswordFilePath = store::pathIn(folder, kPasswordFileName);
    state.PasswordFileNo = store::openFile(state.PasswordFilePath);
    state.PasswordRecordNo = 1;
}

int32_t CountPasswords(const PasswordState& state) {
    return store::recordCount(store::fileLength(state.PasswordFileNo, state.PasswordFilePath),
                              state.PasswordRecordLength);
}

bool PasswordFileHolds(const PasswordState& state, std::string_view typed) {
    if (typed.empty() || state.PasswordCount <= 0) return false;
    const std::unique_ptr<unsigned char[]> block(new unsigned char[kBlockBytes]);
    for (int64_t first = 0; first < state.PasswordCount; first += kPasswordBlockRecords) {
        const int64_t records = std::min<int64_t>(kPasswordBlockRecords, state.PasswordCount - first);
        const size_t wanted = static_cast<size_t>(records) * kRecordBytes;
        const size_t got = store::readAt(state.PasswordFileNo, state.PasswordFilePath, block.get(), wanted,
                                         first * kPasswordRecordLength);
        // The count is rounded, so the file may end inside its last record, or before it.
        if (got < wanted) std::memset(block.get() + got, ' ', wanted - got);
        for (size_t at = 0; at < wanted; at += kRecordBytes) {
            if (recordEquals(block.get() + at, typed)) return true;
        }
    }
    return false;
}

void WritePasswordFile(const std::string& folder, const PasswordRecord& record) {
    const std::string tempPath = store::pathIn(folder, kPasswordTempName);
    removeLeftover(tempPath);
    try {
        buildNewFile(folder, tempPath, record);
        store::renameFile(tempPath, store::pathIn(folder, kPasswordFileName));
    } catch (...) {
        // password.dat has not been touched; only the scratch file goes. Should that fail as well, it
        // stays for the next set to remove, and the first error is still the one to report.
        store::sysCalls().unlink(tempPath.c_str());
        throw;
    }
    store::syncFolder(folder);
}

void ClosePasswordFile(PasswordState& state) {
    store::closeFile(std::exchange(state.PasswordFileNo, -1), state.PasswordFilePath);
}

PasswordFileGuard::~PasswordFileGuard() {
    // Only reached open on a way out that already failed; that first error is the one to report.
    if (state_.PasswordFileNo >= 0) store::sysCalls().close(std::exchange(state_.PasswordFileNo, -1));
}

}  // namespace password
