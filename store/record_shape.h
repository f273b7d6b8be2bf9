#pragma once

#include <cstdint>

#include "store/entry_record.h"
#include "store/journal_files.h"

namespace store {

// Where the records of a journal file lie: a header of `headerLength` bytes that the record commands
// never change but copy, then records of `recordLength` bytes, record n (from 1) at
// headerLength + (n - 1) * recordLength. The plain journal has no header and 6057-byte records; the sealed
// journal a 4096-byte header and records of 24,576 bytes, whose contents the store never looks into.
struct RecordShape {
    int64_t headerLength = 0;
    int64_t recordLength = kEntryRecordLength;

    constexpr int64_t offsetOf(int32_t n) const { return headerLength + (int64_t{n} - 1) * recordLength; }
    // The records a file of `length` bytes stands for, counted past the header by the rule of recordCount.
    int32_t countOf(int64_t length) const;
    constexpr bool isPlain() const { return headerLength == 0 && recordLength == kEntryRecordLength; }
    bool operator==(const RecordShape&) const = default;
};

// A journal file with the names of the files that serve its writes.
struct JournalLayout {
    const char* name;         // the journal
    const char* redoName;     // its redo file (entry_file.h)
    const char* scratchName;  // the copy a deletion builds (journal_rebuild.h)
    RecordShape shape;
};

inline constexpr JournalLayout kPlainJournal{kJournalName, kRedoName, kScratchName, RecordShape{}};
inline constexpr JournalLayout kSealedJournal{kSealedName, kSealedRedoName, kSealedScratchName,
                                              RecordShape{4096, 24576}};

}  // namespace store
