#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "export/journal_reader.h"
#include "journal/entry_walk.h"
#include "sealed/journal_header.h"
#include "store/record_blocks.h"

namespace journal_export {

// The encrypted journal, entries.sealed, opened read-only like the plain one: its header read and judged
// without any key, so that --check can tell what it is without the password.
struct SealedJournal {
    JournalFile file;
    std::vector<unsigned char> header;
    sealed::HeaderStatus status = sealed::HeaderStatus::NotSealed;
    // The format version the header names, where it is long enough to name one.
    std::optional<uint32_t> version;
    // The entries the program counts from the length, as it counts the plain journal's.
    int32_t entryCount = 1;
    // Bytes of a last record the file ends inside (0 where it ends at a record's end).
    int64_t partRecordBytes = 0;
};

// Opens `path` (the export's checked open, see journal_reader.h) and reads and judges its header.
void openSealedJournal(SealedJournal& journal, const std::string& path);

// The journal's key from its header, or the status that says why not (a wrong password, a damaged header).
// Runs the password's slow derivation once.
sealed::OpenedHeader unlockSealedJournal(const SealedJournal& journal, const std::string& password);

// Entries 1 to entryCount of a sealed journal, opened one by one as they are read many to a read. A
// record that does not open (a changed byte, a record cut short, a hole of zeros) comes as `damaged`
// with empty fields; a record beyond the end of the file is the empty entry, as the program shows it.
// The texts are UTF-8 and, as the plain walk gives them, trimmed of the spaces at both ends.
class SealedEntryWalk {
public:
    SealedEntryWalk(const SealedJournal& journal, const sealed::JournalKey& key);

    // The next entry, or false after the last. The views stay valid until the next call.
    bool next(journal::EntryView& entry, bool& damaged);

private:
    const sealed::JournalKey& key_;
    int64_t length_;
    store::RecordBlockReader records_;
    sealed::SealedEntry opened_;
};

}  // namespace journal_export
