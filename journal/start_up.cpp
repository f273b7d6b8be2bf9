#include "journal/start_up.h"

#include "store/entry_file.h"
#include "store/file_io.h"
#include "store/journal_files.h"
#include "store/journal_rebuild.h"

namespace journal {

StartReport startUp(const std::string& folder, StartSteps steps) {
    StartReport report;
    report.journalFromScratch =
        !store::isPresent(folder, store::kJournalName) && store::isPresent(folder, store::kScratchName);
    if (steps == StartSteps::LookOnly) {
        report.redo = store::judgeRedo(folder);
        return report;
    }
    store::recoverJournal(folder);
    store::replayRedo(folder);
    if (steps == StartSteps::Everything) report.draft = store::recoverDraft(folder);
    return report;
}

}  // namespace journal
