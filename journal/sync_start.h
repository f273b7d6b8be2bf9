#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/entry_base.h"

namespace journal {

// What the start made of the conflict copies a sync tool left beside entries.dat, for the one message
// that tells the person.
struct CopiesMerged {
    // The copies merged and moved into backups/, by name.
    std::vector<std::string> copies;
    int32_t taken = 0;
    int32_t added = 0;
    int32_t keptBoth = 0;
    int32_t removed = 0;
    bool any() const { return !copies.empty(); }
};

// The message that tells it: which copies, and what of them went into the journal.
std::string mergedMessage(const CopiesMerged& merged);

// The line a record the other copy changed too begins with, in the journal after the journal's own
// version, naming the copy it came from.
std::string keptFromLine(const std::string& copyName);

// A step of the start, after the draft, under the folder's lock: every conflict copy of entries.dat in
// `folder` (entries.sync-conflict-*.dat, "entries (... conflicted copy ...).dat", entries_conflict-*.dat)
// is merged into the journal record by record against the base (sync_merge.h), each as one step that a
// kill or a power cut leaves undone or done (a batch through the redo file, or a new journal renamed
// over the old), then moved into backups/. Where the base no longer describes the journal (it was
// replaced while the program did not run) and no copy is left, it is made again from the journal: the
// journal as loaded. Gives what was merged and, in `base`, the base of the journal now; where the base on
// the disk was found right as it stood, `base` is left without hashes (store::readEntryBase reads them).
CopiesMerged mergeConflictCopies(const std::string& folder, store::EntryBase& base);

}  // namespace journal
