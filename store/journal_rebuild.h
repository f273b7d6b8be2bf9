#pragma once

#include <cstdint>
#include <string>

#include "store/entry_file.h"

namespace store {

// The journal and the scratch copy that a deletion builds, both in the format of entry_file.h.
inline constexpr char kJournalName[] = "entries.dat";
inline constexpr char kScratchName[] = "entries.tmp";
// The one-record redo file of a record write that was cut off (see entry_file.h).
inline constexpr char kRedoName[] = "entries.redo";

// Rebuilds the journal in `folder` without record `skipped`: records 1 to `entryCount` except `skipped`
// are copied in their order, byte for byte, into a fresh entries.tmp, which then takes the place of
// entries.dat. `journal` is the open entries.dat; it comes back open on the new file, on a fresh handle.
//
// Replacing the journal is one rename(2) over it, after the copy is on disk and before the folder is
// flushed, so at every instant the folder holds a whole entries.dat: the old one up to the rename, the
// new one from then on. A failure throws StoreError; `journal` is then either still open on the old file
// (the failure came before it was closed) or closed for good, never open on a half-made file.
void rebuildJournalWithout(EntryFile& journal, const std::string& folder, int32_t entryCount,
                           int32_t skipped);

// Run at start-up before entries.dat is opened. An entries.tmp without an entries.dat is a deletion that
// was cut between removing the old journal and renaming the copy (the way deletions used to replace the
// file): the copy was finished, so it becomes the journal rather than the folder starting an empty one.
void recoverJournal(const std::string& folder);

}  // namespace store
