#pragma once

#include <cstdint>
#include <string>

#include "store/entry_record.h"

namespace store {

// An open record file (entries.dat or entries.tmp): a handle to records of kEntryRecordLength bytes,
// record n (from 1) at byte (n - 1) * 6057. The file is never read whole; every operation moves one record.
class EntryFile {
public:
    EntryFile() = default;
    EntryFile(EntryFile&& other) noexcept;
    EntryFile& operator=(EntryFile&& other) noexcept;
    EntryFile(const EntryFile&) = delete;
    EntryFile& operator=(const EntryFile&) = delete;
    // A handle still open here is on a way out that already failed: it is closed without a report.
    ~EntryFile();

    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }

private:
    friend EntryFile OpenEntryFile(const std::string& path);
    friend void CloseEntryFile(EntryFile& file);

    int fd_ = -1;
    std::string path_;
};

// Opens the file for reading and writing records at any position, creating it empty (mode 0600) where
// it is absent and leaving existing contents as they are. Each call gives a fresh handle.
EntryFile OpenEntryFile(const std::string& path);

// Reads record n. A record wholly beyond the end of the file reads as the empty entry; one the file holds
// only in part keeps the bytes present, and the rest reads as spaces in the text fields and 0 in Rating.
// Reading never changes the file.
void ReadEntryRecord(EntryFile& file, int32_t n, EntryRecord& record);

// Writes record n whole, overwriting what stood there or extending the file.
void WriteEntryRecord(EntryFile& file, int32_t n, const EntryRecord& record);

void CloseEntryFile(EntryFile& file);

// The number of whole records a file length stands for: length / recordLength rounded to the nearest
// whole number, a half going to the even neighbour. Lengths are 64-bit so that journals past 2 GiB count
// right; a count beyond the 32-bit record numbers is held at their largest value.
int32_t recordCount(int64_t length, int32_t recordLength);

// The journal's entry count from the length of the open file: recordCount, raised from 0 to 1 so that a
// journal always has an entry 1.
int32_t CountEntries(const EntryFile& file);

}  // namespace store
