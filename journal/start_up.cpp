/*
 * Either reports what a start would find in the folder or runs the recovery steps in order,
 * filling one report; fields a mode skips keep their defaults.
 */
#include "journal/start_up.h"

#include "store/entry_file.h"
#include "store/file_io.h"
#include "store/journal_files.h"
#include "store/journal_rebuild.h"

namespace journal {

StartReport startUp(const std::string& folder, StartSteps steps) {
    StartReport report;
    if (steps == StartSteps::LookOnly) {
        report.journalPresent = store::isPresent(folder, store::kJournalName);
        report.scratchPresent = store::isPresent(folder, store::kScratchName);
        report.journalFromScratch = !report.journalPresent && report.scratchPresent;
        report.redo = store::judgeRedo(folder);
        return report;
    }
    report.journalFromScratch = store::recoverJournal(folder);
    store::replayRedo(folder);
    if (steps == StartSteps::Everything) {
        // The draft goes in first because the merge opens the journal file itself, and so works on
        // what was recovered too.
        report.draft = store::recoverDraft(folder);
        report.merged = mergeConflictCopies(folder, report.base);
    }
    return report;
}

}  // namespace journal
