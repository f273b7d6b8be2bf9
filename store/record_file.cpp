#include "store/record_file.h"

#include <cfenv>
#include <cmath>
#include <limits>
#include <utility>

#include "store/file_io.h"
#include "store/record_shape.h"
#include "store/sys_calls.h"

namespace store {

RecordFile::RecordFile(RecordFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)), recordLength_(other.recordLength_) {}

RecordFile& RecordFile::operator=(RecordFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) sysCalls().close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
        recordLength_ = other.recordLength_;
    }
    return *this;
}

RecordFile::~RecordFile() {
    if (fd_ >= 0) sysCalls().close(fd_);
}

void RecordFile::open(const std::string& path) {
    fd_ = openFile(path);
    path_ = path;
}

void RecordFile::close() { closeFile(std::exchange(fd_, -1), path_); }

int32_t RecordFile::count() const { return recordCount(fileLength(fd_, path_), recordLength_); }

int32_t RecordShape::countOf(int64_t length) const {
    return recordCount(length > headerLength ? length - headerLength : 0, static_cast<int32_t>(recordLength));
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

}  // namespace store
