#include "journal/journal.h"

#include <algorithm>

#include "journal/legacy_records.h"
#include "store/pending_restore.h"

namespace journal {

bool Journal::lock(const std::string& folder, const std::function<void()>& beforeWaiting) {
    folder_ = folder;
    if (!lock_.lockAfterBackup(folder, beforeWaiting)) return false;
    // A restore cut off between its renames is finished before anything is read, the password first.
    store::finishPendingRestore(lock_.folderFd(), folder);
    return true;
}

std::optional<KeptDraft> Journal::open() {
    RecordLength = store::kEntryRecordLength;
    const StartReport start = startUp(folder_, StartSteps::Everything);
    records_ = std::make_unique<LegacyRecords>(folder_);
    EntryCount = records_->count();
    if (start.draft.outcome != store::RecoveredDraft::Outcome::Stored) return std::nullopt;
    return KeptDraft{start.draft.number, start.draft.record};
}

int32_t Journal::append(const store::EntryRecord& record) {
    ++EntryCount;
    records_->append(EntryCount, record);
    return EntryCount;
}

store::RetiredJournal Journal::remove(int32_t n) {
    store::RetiredJournal replaced = records_->remove(n, EntryCount);
    EntryCount = std::max(EntryCount - 1, 1);
    return replaced;
}

void Journal::endNormally() {
    ended_ = true;
    if (records_) records_->removeDraft();
}

}  // namespace journal
