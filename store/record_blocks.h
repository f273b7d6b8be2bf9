#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/entry_file.h"
#include "store/entry_record.h"
#include "store/record_shape.h"

namespace store {

// Reads records first to last of an open record file in ascending order, many records to one read: the
// commands that pass over the whole journal (the search, the rating graph), the export and the survey of
// a journal (journal_survey.h) take a record at memory speed this way instead of one system call each. Each
// record reads as ReadEntryRecord reads it: the bytes the file holds, and for whatever lies beyond the end of
// the file the bytes of the empty entry. Nothing is held beyond one block; what the caller writes into a
// record already passed does not reach the block.
class RecordBlockReader {
public:
    // About 1 MiB: large enough that the cost of a read is lost in the copying of its bytes, small enough
    // to stay in the cache while the records are looked at.
    static constexpr int32_t kRecordsPerBlock = 173;

    RecordBlockReader(const EntryFile& file, int32_t first, int32_t last);
    // The same over any open descriptor of a journal, such as one opened read-only by a tool.
    RecordBlockReader(int fd, std::string path, int32_t first, int32_t last);
    // The same over a journal of another shape: each record its record length of bytes, and whatever lies
    // beyond the end of the file zeros, which no sealed record ever is.
    RecordBlockReader(int fd, std::string path, int32_t first, int32_t last, const RecordShape& shape);

    // The next record's bytes (6057 of the plain journal's), valid until the next call, or null once `last`
    // has been given.
    const unsigned char* next();
    // The number of the record next() gave last.
    int32_t number() const { return number_; }
    // Whether the file holds the whole of that record (a record beyond the end, or one the file ends
    // inside, reads in part or wholly as fill).
    bool wholeInFile() const { return wholeInFile_; }

private:
    void readBlock();

    int fd_;
    RecordShape shape_;
    std::string path_;
    int32_t next_;
    int32_t last_;
    int32_t number_ = 0;
    bool wholeInFile_ = false;
    std::vector<unsigned char> block_;
    int32_t blockFirst_ = 0;  // the record number at the start of block_
    int32_t blockCount_ = 0;  // records in block_
    size_t blockHeld_ = 0;    // bytes of block_ that came from the file
};

}  // namespace store
