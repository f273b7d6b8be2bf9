#pragma once

#include <cstdint>
#include <string>

#include "store/entry_record.h"
#include "store/record_file.h"

namespace store {

// An open journal file (entries.dat or entries.tmp): a record file of kEntryRecordLength bytes a record,
// record n (from 1) at byte (n - 1) * 6057. The file is never read whole; every operation moves one record.
//
// A record is written so that a kill or a power cut at any instant leaves it either as it was or as it
// was written, never part of each: the new bytes first go to the one-record redo file entries.redo in the
// same folder and are flushed there, then the record is written in place and the journal flushed, and
// then the redo record is marked spent. A redo record that is whole at the next start is written again
// (it may have been cut in the journal); one that is not whole was cut before the journal was touched.
// Writing a spent or applied redo record again gives the journal bytes it holds already.
//
// The redo file, 6089 bytes, numbers little-endian:
//
//   offset  size  field
//        0     8  "WJREDO01"; eight zero bytes once the record is spent
//        8     4  the record number n, 32-bit signed
//       12     8  its offset in the journal, (n - 1) * 6057, 64-bit signed
//       20     8  the journal's inode number, 64-bit unsigned: a journal replaced since (by a deletion)
//                 is not the file the record belongs to
//       28  6057  the record's bytes, as in the journal
//     6085     4  CRC-32 (the one of zlib and PNG) of bytes 0 to 6084
//
// The file is created by a handle's first write, with one flush of the folder so that its name is on the
// disk before the journal depends on it, then overwritten by each later write of that handle; closing the
// handle removes it. So it stands in the folder between runs only after a run that was cut off.
//
// Beyond the record file it keeps the state of that write: the redo file's descriptor and whether it
// holds a record the journal may not hold whole. The record file underneath is not public, since closing
// it by itself would skip the redo file.
class EntryFile : private RecordFile {
public:
    EntryFile() : RecordFile(kEntryRecordLength) {}
    EntryFile(EntryFile&& other) noexcept;
    EntryFile& operator=(EntryFile&& other) noexcept;
    // A handle still open here is on a way out that already failed: it and its redo file are closed
    // without a report.
    ~EntryFile();

    using RecordFile::count;
    using RecordFile::fd;
    using RecordFile::isOpen;
    using RecordFile::path;

private:
    friend EntryFile OpenEntryFile(const std::string& path);
    friend void CloseEntryFile(EntryFile& file);

    friend void WriteEntryRecord(EntryFile& file, int32_t n, const EntryRecord& record);

    // Writes the redo record for `bytes` at `offset` and flushes it. False when there was no room on the
    // disk for it: the record is then written without one rather than not at all.
    bool writeRedo(int32_t n, int64_t offset, const EntryBytes& bytes);
    // The journal holds the record of the redo file, flushed: the redo record is spent.
    void redoApplied();
    // Closes the redo file; removes it unless it holds a record the journal may not hold whole.
    void closeRedo(bool report);

    int redoFd_ = -1;
    // The redo file may hold a whole record that the journal may not hold yet: it must stay for the
    // next start.
    bool redoLive_ = false;
    uint64_t inode_ = 0;
};

// Opens the file for reading and writing records at any position, creating it empty (mode 0600) where
// it is absent and leaving existing contents as they are. Each call gives a fresh handle.
EntryFile OpenEntryFile(const std::string& path);

// Reads record n. A record wholly beyond the end of the file reads as the empty entry; one the file holds
// only in part keeps the bytes present, and the rest reads as spaces in the text fields and 0 in Rating.
// Reading never changes the file.
void ReadEntryRecord(EntryFile& file, int32_t n, EntryRecord& record);

// Writes record n whole, overwriting what stood there or extending the file, and flushes it to the disk
// through the redo file above. Where the file holds these very bytes already, nothing is written. A write
// that extends the file and fails cuts the file back to its length before, so no part of a record is left.
void WriteEntryRecord(EntryFile& file, int32_t n, const EntryRecord& record);

// Also removes the handle's redo file.
void CloseEntryFile(EntryFile& file);

// Run at start-up before the journal is counted: a whole redo record in `folder` for its entries.dat is
// written into it and flushed; then the redo file is removed, whole or not.
void replayRedo(const std::string& folder);
// Whether the folder holds a whole redo record that was not spent: a record write that was cut off and
// that the next start completes. Reads the redo file only; changes nothing.
bool redoIsPending(const std::string& folder);

// The journal's entry count from the length of the open file: recordCount, raised from 0 to 1 so that a
// journal always has an entry 1.
int32_t CountEntries(const EntryFile& file);

}  // namespace store
