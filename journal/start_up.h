#pragma once

#include <string>

#include "journal/sync_start.h"
#include "store/entry_base.h"
#include "store/entry_draft.h"
#include "store/redo_file.h"

namespace journal {

// The order in which a start puts the journal's folder right before the journal is counted, written here
// once for the program, the backup helper and the export's check:
//
//   1. a deletion cut off between removing entries.dat and renaming its finished copy: that copy,
//      entries.tmp, becomes the journal rather than an empty one taking its place;
//   2. a record write cut off by a kill or a power cut is finished from its redo record, so that an entry
//      added at that moment counts whole or not at all;
//   3. what was typed but not stored, kept in the draft, is stored into the journal;
//   4. the conflict copies a sync tool left beside the journal are merged into it (sync_start.h), and the
//      base of the journal (entries.base) made right.
//
// Each step runs under the folder's lock (JournalLock), which the caller holds, and relies on the one
// before it.
enum class StartSteps {
    // Changes nothing: tells what steps 1 and 2 would find, as the export's check reports it.
    LookOnly,
    // Steps 1 and 2: the journal of whole records, as a backup copies it. The draft stays for the
    // program's own start, which tells the person what it kept.
    WholeRecords,
    // Steps 1 to 4: the program's start.
    Everything,
};

struct StartReport {
    // Step 1: entries.dat was missing and entries.tmp stood: taken as the journal, or, looking only, to be
    // taken at the next start.
    bool journalFromScratch = false;
    // Looking only: which of the two stand, read once for the whole report.
    bool journalPresent = false;
    bool scratchPresent = false;
    // Looking only: what step 2 will make of the redo file.
    store::RedoVerdict redo;
    // Everything: what step 3 made of the draft, what step 4 merged, and the base it left.
    store::RecoveredDraft draft;
    CopiesMerged merged;
    store::EntryBase base;
};

StartReport startUp(const std::string& folder, StartSteps steps);

}  // namespace journal
