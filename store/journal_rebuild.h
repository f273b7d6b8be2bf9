#pragma once

#include <cstdint>
#include <string>

#include "store/descriptor.h"
#include "store/entry_file.h"
#include "store/journal_files.h"

namespace store {

// The journal file that a deletion replaced, still open for reading under no name. Its blocks are freed
// when the last handle on it is closed, and on a large journal on a disk with discard that takes a good
// part of a deletion's time: held here, it can be closed once the window shows the new entry. Nothing
// can be lost by closing it, so a failure to close it is not reported. Closes it when it goes.
using RetiredJournal = Descriptor;

// Rebuilds the journal in `folder` without record `skipped`: records 1 to `entryCount` except `skipped`
// are copied in their order, byte for byte, into a fresh entries.tmp, which then takes the place of
// entries.dat. `journal` is the open entries.dat; it comes back open on the new file, on a fresh handle.
// The copy reads and writes blocks of a megabyte, and sends what it has written on to the disk as it goes
// (EarlyWriteback); the replaced file comes back still open, for the caller to close when it is done with
// what the person waits for.
//
// Replacing the journal is one rename(2) over it, after the copy is on disk and before the folder is
// flushed, so at every instant the folder holds a whole entries.dat: the old one up to the rename, the
// new one from then on. A failure throws StoreError; `journal` is then either still open on the old file
// (the failure came before it was closed) or closed for good, never open on a half-made file. A failure
// before the rename removes the partial entries.tmp, so a full disk is not left full.
RetiredJournal rebuildJournalWithout(EntryFile& journal, const std::string& folder, int32_t entryCount,
                                     int32_t skipped);

// Run at start-up before entries.dat is opened. It recovers a journal whose earlier, non-atomic deletion
// was cut off: a deletion that removed entries.dat before renaming its finished copy left the journal
// only as entries.tmp, which then becomes the journal rather than the folder starting an empty one.
// True when it did.
bool recoverJournal(const std::string& folder);

}  // namespace store
