#include "store/journal_rebuild.h"

#include "store/entry_record.h"
#include "store/file_io.h"

namespace store {

void rebuildJournalWithout(EntryFile& journal, const std::string& folder, int32_t entryCount,
                           int32_t skipped) {
    const std::string journalPath = pathIn(folder, kJournalName);
    const std::string scratchPath = pathIn(folder, kScratchName);

    // A leftover of a deletion that stopped before its rename: the copy always starts from an empty file.
    if (isPresent(folder, kScratchName)) removeFile(scratchPath);
    EntryFile scratch = OpenEntryFile(scratchPath);

    // One record at a time through a record of our own; the journal is never held whole. Only the counted
    // records are copied, so a damaged tail of less than half a record stays behind and the new file ends
    // at a record boundary.
    EntryRecord copy;
    int32_t target = 1;
    for (int32_t source = 1; source <= entryCount; ++source) {
        if (source == skipped) continue;
        ReadEntryRecord(journal, source, copy);
        WriteEntryRecord(scratch, target, copy);
        ++target;
    }

    // The copy must be on disk before its name can stand for the journal, or a crash just after the
    // rename could leave an entries.dat that is short or full of holes.
    syncFile(scratch.fd(), scratch.path());
    CloseEntryFile(journal);
    CloseEntryFile(scratch);
    renameFile(scratchPath, journalPath);
    syncFolder(folder);
    journal = OpenEntryFile(journalPath);
}

void recoverJournal(const std::string& folder) {
    if (isPresent(folder, kJournalName) || !isPresent(folder, kScratchName)) return;
    renameFile(pathIn(folder, kScratchName), pathIn(folder, kJournalName));
    syncFolder(folder);
}

}  // namespace store
