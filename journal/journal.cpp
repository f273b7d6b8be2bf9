#include "journal/journal.h"

#include <unistd.h>

#include <algorithm>

#include "journal/legacy_records.h"
#include "journal/sealed_password.h"
#include "journal/sealed_records.h"
#include "store/pending_restore.h"

namespace journal {

Journal::~Journal() {
    if (closing_.joinable()) closing_.join();
}

bool Journal::lock(const std::string& folder, const std::function<void()>& beforeWaiting) {
    folder_ = folder;
    if (!lock_.lockAfterBackup(folder, beforeWaiting)) return false;
    // A restore cut off between its renames is finished before anything is read, the password first.
    store::finishPendingRestore(lock_.folderFd(), folder);
    // So is a new password cut off on its way into the sealed journal's header.
    finishHeaderRewrite(folder);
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

void Journal::openSealed(sealed::JournalKey key) {
    RecordLength = static_cast<int32_t>(store::kSealedJournal.shape.recordLength);
    store::replayRedo(folder_, store::kSealedJournal);
    records_ = std::make_unique<SealedRecords>(folder_, std::move(key));
    EntryCount = records_->count();
}

const sealed::JournalKey* Journal::sealedKey() const {
    const auto* sealed = dynamic_cast<const SealedRecords*>(records_.get());
    return sealed != nullptr ? &sealed->key() : nullptr;
}

void Journal::closeRecords() {
    draftWriter_.settle();
    records_.reset();
    EntryCount = 0;
}

int32_t Journal::appendText(const TextEntry& entry) {
    draftWriter_.settle();
    ++EntryCount;
    records_->appendText(EntryCount, entry);
    return EntryCount;
}

int32_t Journal::append(const store::EntryRecord& record) {
    draftWriter_.settle();
    ++EntryCount;
    records_->append(EntryCount, record);
    return EntryCount;
}

void Journal::remove(int32_t n) {
    draftWriter_.settle();
    store::RetiredJournal replaced = records_->remove(n, EntryCount);
    EntryCount = std::max(EntryCount - 1, 1);
    // One close at a time: the one before has long finished by the time another deletion's copy is done.
    if (closing_.joinable()) closing_.join();
    // The close is the system's own, not the store's table: nothing is told of it, and the table is
    // not to be read from a second thread while a test puts calls of its own into it.
    closing_ = std::thread([fd = replaced.release()] { ::close(fd); });
}

void Journal::keepDraft(int32_t n, const store::EntryRecord& record) {
    draftWriter_.post([this, n, record] { records_->keepDraft(n, record); });
}

void Journal::endNormally() {
    draftWriter_.settle();
    ended_ = true;
    if (records_) records_->removeDraft();
}

}  // namespace journal
