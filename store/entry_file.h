#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "store/entry_record.h"
#include "store/record_file.h"
#include "store/record_shape.h"
#include "store/redo_file.h"

namespace store {

// A record and its number, for a write of many.
struct NumberedEntry {
    int32_t number;
    EntryRecord record;
};

// An open journal file (entries.dat or entries.tmp): a record file of kEntryRecordLength bytes a record,
// record n (from 1) at byte (n - 1) * 6057. The file is never read whole; every operation moves one record,
// or one block of records.
//
// A write leaves each of its records either as it was or as it was written, never part of each, whatever
// instant a kill or a power cut comes: the new bytes first go to the redo file entries.redo in the same
// folder and are flushed there, then the records are written in place and the journal flushed, and then
// the redo record is marked spent. A redo record that is whole at the next start is written again (it may
// have been cut in the journal), but only onto a journal its write could have left: the same file (its
// inode), of a length between the one the write found and the one it would make, every byte the write
// does not write its old one, and every byte it writes either its old byte or its new one; or, where the
// power went while the disk wrote a sector, other bytes there, when the machine has started since the
// journal and the redo file were last changed. Anything else (a redo record cut off itself, or one found
// beside a journal restored from a backup, replaced, or changed since the machine started) is removed with
// the journal untouched. The start's judgement is judgeRedo (redo_file.h), which the export's check tells as
// it is.
//
// The redo file, numbers little-endian:
//
//   offset  size  field
//        0     8  "WJREDO02"; eight zero bytes once the record is spent
//        8     8  a random id of this write
//       16     8  the journal's inode number, 64-bit unsigned
//       24     8  the journal's length before the write, 64-bit signed
//       32     4  k, the number of records, 1 to 65536 (RedoBlock::kMaxRecords), 32-bit unsigned
//       36     4  the length of the whole redo record, header to CRC, at most 16 MiB, 32-bit unsigned
//       40        k entries, record numbers ascending, each:
//                    0     4  the record number n, 32-bit signed; its offset is (n - 1) * 6057
//                    4     4  a mask: bit i set where the write writes sector i of the record, because
//                             its bytes change or it lies past the journal's end before the write
//                    8     4  CRC-32 of the old bytes of the sectors it does not write, one after another
//                   12     s  the old bytes of the sectors whose bit is set, one after another (s bytes)
//               12 + s     s  their new bytes, the same way
//     then         8  the random id again: a write torn in the redo file shows two ids
//     then         4  CRC-32 (the one of zlib and PNG) of every byte before it
//
// A sector is a part of the record between two journal offsets that are multiples of 512, the unit a
// disk writes whole; a record of 6057 bytes touches at most 13 of them, numbered from 0. The old bytes of
// a sector are those the journal held there, zeros past its end. The write (and the replay) writes only
// the sectors of the mask: a record whose rating alone changes costs two sectors in the redo file and one
// in the journal. The replay takes a written sector for what the write could have left where each of its
// bytes is its old byte or its new one, so a write cut at any byte is finished; and one holding other
// bytes (torn by a power cut) under the rule of redo_file.cpp's examine. The file is overwritten from
// its start by every write and never cut, so it may be longer than its record; the bytes after it mean
// nothing.
//
// A redo file of the earlier one-record layout, "WJREDO01", 6089 bytes (magic; record number, 4; its
// offset, 8; inode, 8; the record, 6057; CRC-32 of the bytes before, 4), is replayed when it is whole, its
// inode is that of the journal and its record lies no further than the one append at the end of the file;
// it keeps neither the length nor the old bytes that would tell more.
//
// The redo file is opened for each write without following links, and only a regular file of one name is
// used: a link, a pipe or a folder planted in its place fails the write, naming the file, and nothing is
// written through it. The folder is flushed after the first redo record of a handle (or of a redo file new
// since), so that its name is on the disk before the journal depends on it. Closing the handle removes it;
// so it stands in the folder between runs only after a run that was cut off.
//
// The same handle serves a journal of another layout (record_shape.h), such as the sealed one: its records
// are moved as bytes (ReadRecordBytes, WriteRecordBytes, EntryRecordBatch::addBytes), each write through
// that journal's own redo file in layout 3, "WJREDO03": the fields above, then at 40 the journal's header
// length and at 48 its record length (8 bytes each), the entries from 56, each with a 64-bit mask (its
// old-bytes check at 12, its bytes from 16). The header of the journal is never written here.
//
// Beyond the record file it keeps the state of that write: which redo file it wrote and whether that
// holds a record the journal may not hold whole. The record file underneath is not public, since closing
// it by itself would skip the redo file.
class EntryFile : private RecordFile {
public:
    explicit EntryFile(const JournalLayout& layout = kPlainJournal)
        : RecordFile(static_cast<int32_t>(layout.shape.recordLength)), layout_(layout) {}
    EntryFile(EntryFile&& other) noexcept;
    EntryFile& operator=(EntryFile&& other) noexcept;
    // A handle still open here is on a way out that already failed: its redo file is left or removed
    // as it must be, without a report.
    ~EntryFile();

    // The records the file's length stands for, past the header.
    int32_t count() const;
    using RecordFile::fd;
    using RecordFile::isOpen;
    using RecordFile::path;
    const JournalLayout& layout() const { return layout_; }
    const RecordShape& shape() const { return layout_.shape; }

private:
    friend EntryFile OpenEntryFile(const std::string& path, const JournalLayout& layout);
    friend void CloseEntryFile(EntryFile& file);
    friend void WriteEntryRecord(EntryFile& file, int32_t n, const EntryRecord& record);
    friend void WriteRecordBytes(EntryFile& file, int32_t n, const unsigned char* bytes);
    friend class EntryRecordBatch;

    // Writes the block's records through the redo file: redo record, flush, records, flush, spent.
    void writeBlock(RedoBlock& block);
    // Removes the redo file unless it holds a record the journal may not hold whole.
    void removeRedo(bool report);

    JournalLayout layout_;
    // The inode of the redo file this handle wrote last; 0 before its first write.
    uint64_t redoInode_ = 0;
    // The redo file may hold a whole record that the journal may not hold yet: it must stay for the
    // next start.
    bool redoLive_ = false;
};

// Opens the file for reading and writing records at any position, creating it empty (mode 0600) where
// it is absent and leaving existing contents as they are. Each call gives a fresh handle.
EntryFile OpenEntryFile(const std::string& path);
// The same for a journal of another layout.
EntryFile OpenEntryFile(const std::string& path, const JournalLayout& layout);

// Reads record n. A record wholly beyond the end of the file reads as the empty entry; one the file holds
// only in part keeps the bytes present, and the rest reads as spaces in the text fields and 0 in Rating.
// Reading never changes the file.
void ReadEntryRecord(EntryFile& file, int32_t n, EntryRecord& record);

// Writes record n whole, overwriting what stood there or extending the file, and flushes it to the disk
// through the redo file above. Where the file holds these very bytes already, nothing is written. A write
// that extends the file and fails cuts the file back to its length before, so no part of a record is left.
void WriteEntryRecord(EntryFile& file, int32_t n, const EntryRecord& record);

// Record n's bytes, the file's record length of them, as the file holds them: the number of bytes it holds
// comes back, and the rest of `bytes` is left as it was.
size_t ReadRecordBytes(EntryFile& file, int32_t n, unsigned char* bytes);
// Writes record n's bytes as WriteEntryRecord writes a record: through the redo file, only the sectors
// that change, nothing where the file holds them already.
void WriteRecordBytes(EntryFile& file, int32_t n, const unsigned char* bytes);

// Writes the records in their order, leaving the file byte for byte as WriteEntryRecord of each in turn
// would, with two flushes for each block of up to 16 MiB of redo record (RedoBlock) rather than two for
// each record; the records the file holds already are skipped. A block ends early where a number is not
// above the one before. A failure throws StoreError: the blocks before it are written, and the records of
// its own block are old or new, and all new after the next start where its redo record was whole.
void WriteEntryRecords(EntryFile& file, std::span<const NumberedEntry> records);

// The same write, fed one record at a time, for a pass that should not hold thousands of records: it holds
// one redo block and writes it when it is full. finish() writes the last; a batch dropped without it (on
// a way out that already failed) writes nothing more.
class EntryRecordBatch {
public:
    explicit EntryRecordBatch(EntryFile& file)
        : file_(file), held_(static_cast<size_t>(file.shape().recordLength)) {
        block_.reserveFull();
    }
    void add(int32_t n, const EntryRecord& record);
    // The same for a pass that has just read the record through this handle: `held` is the whole record
    // as the file holds it (its 6057 bytes), nothing written to it since, which spares reading it again.
    void add(int32_t n, const EntryBytes& bytes, const unsigned char* held) {
        addBytes(n, bytes.data(), held);
    }
    // The same in the file's own record length, for a journal of any layout.
    void addBytes(int32_t n, const unsigned char* bytes, const unsigned char* held);
    void addBytes(int32_t n, const unsigned char* bytes);
    void finish();

private:
    // Writes the block first where record n cannot join it.
    void makeRoomFor(int32_t n);

    EntryFile& file_;
    RedoBlock block_;
    bool started_ = false;
    EntryBytes bytes_;
    std::vector<unsigned char> held_;
};

// Also removes the handle's redo file.
void CloseEntryFile(EntryFile& file);

// Run at start-up before the journal is counted: a redo record in `folder` that judgeRedo finds Pending is
// written into entries.dat and flushed; then the redo file is removed, whatever it held. One that is not a
// regular file is left where it is and throws StoreError naming it: the program must not start beside it.
void replayRedo(const std::string& folder);
// The same for the journal of another layout and its own redo file.
void replayRedo(const std::string& folder, const JournalLayout& layout);
// Whether judgeRedo finds a write that the next start completes. Reads only; changes nothing.
bool redoIsPending(const std::string& folder);

// The journal's entry count from the length of the open file: recordCount, raised from 0 to 1 so that a
// journal always has an entry 1.
int32_t CountEntries(const EntryFile& file);

}  // namespace store
