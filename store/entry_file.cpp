#include "store/entry_file.h"

#include <cfenv>
#include <cmath>
#include <limits>
#include <utility>

#include "store/file_io.h"
#include "store/sys_calls.h"

namespace store {

EntryFile::EntryFile(EntryFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

EntryFile& EntryFile::operator=(EntryFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) sysCalls().close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

EntryFile::~EntryFile() {
    if (fd_ >= 0) sysCalls().close(fd_);
}

EntryFile OpenEntryFile(const std::string& path) {
    EntryFile file;
    file.fd_ = openFile(path);
    file.path_ = path;
    return file;
}

static int64_t recordOffset(int32_t n) { return static_cast<int64_t>(n - 1) * kEntryRecordLength; }

void ReadEntryRecord(EntryFile& file, int32_t n, EntryRecord& record) {
    // Start from the empty entry's bytes, so that whatever the file does not hold reads as fill.
    EntryBytes bytes;
    encodeEntryRecord(EntryRecord{}, bytes);
    readAt(file.fd(), file.path(), bytes.data(), bytes.size(), recordOffset(n));
    record = decodeEntryRecord(bytes);
}

void WriteEntryRecord(EntryFile& file, int32_t n, const EntryRecord& record) {
    EntryBytes bytes;
    encodeEntryRecord(record, bytes);
    writeAt(file.fd(), file.path(), bytes.data(), bytes.size(), recordOffset(n));
}

void CloseEntryFile(EntryFile& file) {
    const int fd = std::exchange(file.fd_, -1);
    closeFile(fd, file.path_);
}

int32_t recordCount(int64_t length, int32_t recordLength) {
    const double quotient = static_cast<double>(length) / static_cast<double>(recordLength);
    if (quotient >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
        return std::numeric_limits<int32_t>::max();
    }
    // nearbyint rounds in the current mode, which is to-nearest, ties-to-even unless someone changed it.
    const int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(quotient);
    std::fesetround(previous);
    return static_cast<int32_t>(rounded);
}

int32_t CountEntries(const EntryFile& file) {
    const int32_t count = recordCount(fileLength(file.fd(), file.path()), kEntryRecordLength);
    return count == 0 ? 1 : count;
}

}  // namespace store
