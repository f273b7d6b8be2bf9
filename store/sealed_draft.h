#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/entry_file.h"

namespace store {

// The draft of the entry being typed into a sealed journal: entries.sealed-draft, beside entries.sealed.
// It works as the plain journal's draft (entry_draft.h) does, two slots written in turn, but the store
// never sees an entry: the caller hands it the record already sealed (with a fresh nonce every time), so
// that the file holds nothing in the clear. A slot, 49,180 bytes, numbers little-endian:
//
//   offset   size  field
//        0      8  "WJDRAFS1"
//        8      4  the slot's sequence number, 32-bit unsigned: of two whole slots the higher is the newer
//       12      4  the record number n, 32-bit signed
//       16      8  the sealed journal's inode number, 64-bit unsigned
//       24  24576  the base: record n's bytes as the journal held them when the draft was written (zeros
//                  where the file did not hold them)
//    24600  24576  the sealed record the window would store
//    49176      4  CRC-32 of bytes 0 to 49175
//
// Slot k % 2 holds draft k, slot 0 at byte 0 and slot 1 at byte 49,180. Comparing the base's sealed bytes
// is exact: any write of the record since seals it with a new nonce, so equal bytes mean the record the
// person was typing over is still there.
class SealedDraft {
public:
    SealedDraft() = default;
    SealedDraft(const SealedDraft&) = delete;
    SealedDraft& operator=(const SealedDraft&) = delete;
    // Closes the file without removing it: a draft still held is for the next start.
    ~SealedDraft();

    // Keeps `sealedRecord` as the draft of record n of the open sealed journal, over `base` (record n's
    // bytes as the journal holds them), and flushes it. Both are the journal's record length.
    void keep(EntryFile& journal, int32_t n, const unsigned char* base, const unsigned char* sealedRecord);
    // The journal holds what the window shows: a draft held is emptied and flushed.
    void clear();
    // The program ends normally with nothing held: closes and removes the file.
    void remove();

private:
    std::string path_;
    int fd_ = -1;
    uint32_t sequence_ = 0;
    bool holds_ = false;
};

// The newest whole slot of a sealed draft that the start found.
struct SealedDraftSlot {
    int32_t number = 0;
    uint64_t inode = 0;
    std::vector<unsigned char> base;
    std::vector<unsigned char> record;
};

// The newest whole slot of entries.sealed-draft in `folder`, if any; a file that is not a plain file of
// one name is never read. Run at the start under the folder's lock: the caller decides, with the
// journal's key, whether the draft is stored, and then removes the file (removeSealedDraft) in every
// case.
std::optional<SealedDraftSlot> readSealedDraft(const std::string& folder);
void removeSealedDraft(const std::string& folder);

// The inode of an open journal, as a draft names it.
uint64_t journalInode(const EntryFile& journal);

}  // namespace store
