#include "store/record_blocks.h"

#include <algorithm>
#include <utility>

#include "store/file_io.h"

namespace store {

RecordBlockReader::RecordBlockReader(const EntryFile& file, int32_t first, int32_t last)
    : RecordBlockReader(file.fd(), file.path(), first, last) {}

RecordBlockReader::RecordBlockReader(int fd, std::string path, int32_t first, int32_t last)
    : fd_(fd), path_(std::move(path)), next_(first), last_(last) {}

const unsigned char* RecordBlockReader::next() {
    if (next_ > last_) return nullptr;
    if (next_ < blockFirst_ || next_ >= blockFirst_ + blockCount_) readBlock();
    number_ = next_++;
    const size_t at = static_cast<size_t>(number_ - blockFirst_) * kEntryRecordLength;
    wholeInFile_ = at + kEntryRecordLength <= blockHeld_;
    return block_.data() + at;
}

void RecordBlockReader::readBlock() {
    blockFirst_ = next_;
    blockCount_ = std::min<int64_t>(kRecordsPerBlock, int64_t{last_} - next_ + 1);
    const size_t bytes = static_cast<size_t>(blockCount_) * kEntryRecordLength;
    block_.resize(bytes);
    blockHeld_ = readAt(fd_, path_, block_.data(), bytes, recordOffset(blockFirst_));
    if (blockHeld_ == bytes) return;
    // The file ends inside this block: the rest reads as the empty entry, byte for byte at its place.
    EntryBytes empty;
    encodeEntryRecord(EntryRecord{}, empty);
    for (size_t i = blockHeld_; i < bytes; ++i) block_[i] = empty[i % kEntryRecordLength];
}

}  // namespace store
