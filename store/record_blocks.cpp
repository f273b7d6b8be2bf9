#include "store/record_blocks.h"

#include <algorithm>
#include <utility>

#include "store/file_io.h"

namespace store {

RecordBlockReader::RecordBlockReader(const EntryFile& file, int32_t first, int32_t last)
    : RecordBlockReader(file.fd(), file.path(), first, last, file.shape()) {}

RecordBlockReader::RecordBlockReader(int fd, std::string path, int32_t first, int32_t last)
    : RecordBlockReader(fd, std::move(path), first, last, RecordShape{}) {}

RecordBlockReader::RecordBlockReader(int fd, std::string path, int32_t first, int32_t last,
                                     const RecordShape& shape)
    : fd_(fd), shape_(shape), path_(std::move(path)), next_(first), last_(last) {}

const unsigned char* RecordBlockReader::next() {
    if (next_ > last_) return nullptr;
    if (next_ < blockFirst_ || next_ >= blockFirst_ + blockCount_) readBlock();
    number_ = next_++;
    const auto length = static_cast<size_t>(shape_.recordLength);
    const size_t at = static_cast<size_t>(number_ - blockFirst_) * length;
    wholeInFile_ = at + length <= blockHeld_;
    return block_.data() + at;
}

void RecordBlockReader::readBlock() {
    blockFirst_ = next_;
    blockCount_ = std::min<int64_t>(kRecordsPerBlock, int64_t{last_} - next_ + 1);
    const size_t bytes = static_cast<size_t>(blockCount_) * static_cast<size_t>(shape_.recordLength);
    block_.resize(bytes);
    blockHeld_ = readAt(fd_, path_, block_.data(), bytes, shape_.offsetOf(blockFirst_));
    if (blockHeld_ == bytes) return;
    if (!shape_.isPlain()) {
        std::fill(block_.begin() + static_cast<std::ptrdiff_t>(blockHeld_), block_.end(), 0);
        return;
    }
    // The file ends inside this block: the rest reads as the empty entry, byte for byte at its place.
    EntryBytes empty;
    encodeEntryRecord(EntryRecord{}, empty);
    for (size_t i = blockHeld_; i < bytes; ++i) block_[i] = empty[i % kEntryRecordLength];
}

}  // namespace store
