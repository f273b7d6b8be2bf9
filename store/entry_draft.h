#pragma once

#include <cstdint>
#include <string>

#include "store/entry_file.h"
#include "store/entry_record.h"
#include "store/journal_files.h"

namespace store {

// The draft of the entry being typed: entries.draft beside the journal holds the record that storing the
// window would write, while that differs from the journal's record, so that a crash, a kill, a lost display
// or a power cut costs at most what was typed since the draft was last written. The next start stores a
// whole draft that belongs to the journal as it is, and removes the file.
//
// The file holds two slots, written in turn, so that a draft cut off while it was written still leaves
// the one before it whole. A slot, 12142 bytes, numbers little-endian:
//
//   offset  size  field
//        0     8  "WJDRAFT1"
//        8     4  the slot's sequence number, 32-bit unsigned: of two whole slots the higher is the newer
//       12     4  the record number n, 32-bit signed
//       16     8  the journal's inode number, 64-bit unsigned: a journal replaced since (a deletion, a
//                 restored copy) is not the one the draft belongs to
//       24  6057  the base: record n as the journal held it when the draft was written
//     6081  6057  the record the window would store
//    12138     4  CRC-32 (the one of zlib and PNG) of bytes 0 to 12137
//
// The first draft after the file was emptied has sequence number 0; number k lies in slot k % 2, slot 0 at
// byte 0 and slot 1 at byte 12142. The draft is applied
// only onto its base: a journal record that has changed since (stored by the program, or a journal put
// back from elsewhere) was not what the person was typing over, and is never written over by it.
class EntryDraft {
public:
    EntryDraft() = default;
    EntryDraft(const EntryDraft&) = delete;
    EntryDraft& operator=(const EntryDraft&) = delete;
    // Closes the file without removing it: a draft still held is for the next start.
    ~EntryDraft();

    // Keeps `record` as the draft of record n of the open journal and flushes it, where it differs from
    // what the journal holds; where it does not, clears the draft. The file is opened on the first draft,
    // never through a link and never anything but a regular file of one name, and its name flushed with
    // the folder.
    void keep(EntryFile& journal, int32_t n, const EntryRecord& record);
    // The journal holds what the window shows: a draft held is emptied and flushed, so that no power cut
    // can bring it back over a record stored since.
    void clear();
    // The program ends normally with nothing held: closes and removes the file. Not flushed, and a failure
    // is not told: the file is empty, and the next start removes an empty draft.
    void remove();

    bool holdsDraft() const { return holds_; }

private:
    void open(const std::string& folder);

    std::string path_;
    int fd_ = -1;
    uint32_t sequence_ = 0;  // of the next draft
    bool holds_ = false;
};

// What the start found in the draft file.
struct RecoveredDraft {
    enum class Outcome { None, Stored, Dropped };
    Outcome outcome = Outcome::None;
    int32_t number = 0;  // the record number of a draft stored
    EntryRecord record;  // the record stored
};

// Run at start-up after replayRedo, under the folder's lock, before the journal is counted. A whole draft
// for the folder's entries.dat as it is (the same inode, a record number the file has or the one after
// its last, and that record still equal to the draft's base) is written into it with WriteEntryRecord.
// Any other draft (cut off, for another journal, past the end, over a record that has changed, or equal
// to the record) is never written. The file is removed in every case, also when it is not a regular file;
// one that is not, or that is a second name (a hard link) of another file, is never read.
RecoveredDraft recoverDraft(const std::string& folder);

}  // namespace store
