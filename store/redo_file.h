#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "store/entry_record.h"
#include "store/record_shape.h"

namespace store {

// The redo file entries.redo: the records of one write on their way into the journal. entry_file.h
// describes its layout and how the writes use it; this is the code that builds, opens and judges it.

// Opens the redo file at `path` without following a symbolic link and without waiting on a named pipe,
// and gives back its descriptor only when it is a regular file with this one name: a link (to a file or
// to nothing), a pipe, a folder, a device or a second name of some other file planted in its place is
// never read or written through. `forWriting` opens it for reading and writing, creating it (0600) where
// it is absent; otherwise it is opened to read. Anything else throws StoreError naming the file,
// `operation` and what stands there. `inode`, where given, receives the file's inode number.
int openRedoFile(const std::string& path, bool forWriting, const char* operation, uint64_t* inode = nullptr);

// One redo record being built: the records of one write, in ascending order, with what the journal held
// of each before.
class RedoBlock {
public:
    // A block holds up to 16 MiB of redo record, and up to this many records: a pass that writes back
    // thousands of records flushes twice for each block, and a flush costs milliseconds whatever it
    // carries. A record whose rating alone changes takes about a kilobyte of it; a record that changes
    // all through, about twelve.
    static constexpr size_t kMaxBytes = size_t{16} << 20;
    static constexpr int32_t kMaxRecords = 65536;

    // Takes the room of a full block at once, for a writer of many blocks.
    void reserveFull() { bytes_.reserve(kMaxBytes); }
    // Starts an empty block for the journal of this inode and length, of records of this shape.
    void start(uint64_t journalInode, int64_t journalLength, const RecordShape& shape = RecordShape{});
    // Adds record n: its new bytes and the `present` bytes the journal held of it (the rest lay beyond the
    // end of the file). n must be above the block's last one.
    void add(int32_t n, const unsigned char* held, size_t present, const unsigned char* bytes);
    void add(int32_t n, const unsigned char* held, size_t present, const EntryBytes& bytes) {
        add(n, held, present, bytes.data());
    }
    // Closes the block with a fresh random id and its check; the bytes to write come back.
    const std::vector<unsigned char>& seal();

    int32_t count() const { return count_; }
    // Whether the next record might not fit.
    bool full() const;
    int32_t firstNumber() const { return firstNumber_; }
    int32_t lastNumber() const { return lastNumber_; }
    int64_t journalLength() const { return journalLength_; }

    // The parts of the journal the block writes: runs of sectors with their new bytes, from `at` in bytes().
    struct Piece {
        int64_t journalOffset;
        size_t at;
        size_t length;
    };
    const std::vector<Piece>& pieces() const { return pieces_; }
    const std::vector<unsigned char>& bytes() const { return bytes_; }

private:
    std::vector<unsigned char> bytes_;
    std::vector<Piece> pieces_;
    int32_t count_ = 0;
    int32_t firstNumber_ = 0;
    int32_t lastNumber_ = 0;
    int64_t journalLength_ = 0;
    RecordShape shape_;
};

// Marks the redo record in `fd` spent: a few bytes into the page cache. True when they were written.
bool spendRedo(int fd);

// What the start will do with the redo file of a folder, and why. The start (replayRedo) and the check of
// the export both go by this one judgement, so that what the check tells is what the start does.
struct RedoVerdict {
    enum class Finding {
        None,            // no redo file
        Pending,         // a whole write of this journal, which may be cut in it: written again, then removed
        Spent,           // marked spent (or zeros): nothing to finish: removed
        Unfinished,      // not whole: cut off before the journal was touched: removed
        NoJournal,       // there is no entries.dat for it: removed
        OtherJournal,    // written for a journal file that was replaced since: removed, the journal untouched
        JournalChanged,  // the journal is not in a state its write could have left: removed, untouched
        NotAFile,        // not a regular file: nothing is read or written through it; the start stops
    };
    Finding finding = Finding::None;
    // In words, for the check's report: what stands there (NotAFile), or what does not fit (JournalChanged).
    std::string detail;
    // The record numbers the write held (Pending and the findings after it): how many, the first, the last.
    int32_t records = 0;
    int32_t first = 0;
    int32_t last = 0;
    // 1 for a redo file of the earlier one-record layout, 2 for the present one; 0 where unknown.
    int version = 0;
};

// Judges the redo file of `folder` against its entries.dat. Reads only; changes nothing.
RedoVerdict judgeRedo(const std::string& folder);
// The same for the journal of another layout, such as the sealed one, and its own redo file.
RedoVerdict judgeRedo(const std::string& folder, const JournalLayout& layout);

}  // namespace store
