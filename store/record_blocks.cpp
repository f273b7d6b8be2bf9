#include "store/record_blocks.h"

#include <algorithm>

#include "store/file_io.h"

namespace store {

RecordBlockReader::RecordBlockReader(EntryFile& file, int32_t first, int32_t last)
    : file_(file), next_(first), last_(last) {}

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
    blockHeld_ = readAt(file_.fd(), file_.path(), block_.data(), bytes,
                        static_cast<int64_t>(blockFirst_ - 1) * kEntryRecordLength);
    if (blockHeld_ == bytes) return;
    // The file ends inside this block: the rest reads as the empty entry, byte for byte at its place.
    EntryBytes empty;
    encodeEntryRecord(EntryRecord{}, empty);
    for (size_t i = blockHeld_; i < bytes; ++i) block_[i] = empty[i % kEntryRecordLength];
}

}  // namespace store
