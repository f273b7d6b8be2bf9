#include "journal/journal.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>

#include "journal/conversion.h"
#include "journal/legacy_records.h"
#include "journal/sealed_records.h"
#include "store/file_io.h"
#include "store/journal_files.h"
#include "store/pending_restore.h"
#include "store/store_error.h"
#include "store/sys_calls.h"

namespace journal {

Journal::~Journal() {
    // Whatever way out did not end the journal (the window's owner dropped it), its mark goes with it.
    openMark_.release();
    if (closing_.joinable()) closing_.join();
}

bool Journal::lock(const std::string& folder, const std::function<void()>& beforeWaiting) {
    folder_ = folder;
    if (!lock_.lockAfterBackup(folder, beforeWaiting)) return false;
    // A restore cut off between its renames is finished before anything is read, the password first.
    store::finishPendingRestore(lock_.folderFd(), folder);
    // Then a conversion cut off, so that the start sees one journal, plain or sealed, whole, and never
    // opens a plain journal that the sealed one has already taken the place of.
    finishCutConversion(lock_.folderFd(), folder);
    return true;
}

bool Journal::sealedPresent() const { return store::isPresent(folder_, store::kSealedName); }

void forbidCoreDumps() {
    // A core dump would write the journal's key and the entries shown to a file in the clear.
    if (store::sysCalls().prctl(PR_SET_DUMPABLE, 0) != 0)
        store::failWithErrno("this program", "turn off the core dumps of");
}

std::optional<KeptDraft> Journal::open(StartSteps steps) {
    RecordLength = store::kEntryRecordLength;
    StartReport start = startUp(folder_, steps);
    if (start.merged.any()) mergeMessage_ = mergedMessage(start.merged);
    base_ = std::move(start.base);
    openLegacyRecords();
    if (start.draft.outcome != store::RecoveredDraft::Outcome::Stored) return std::nullopt;
    return KeptDraft{start.draft.number, start.draft.record, {}};
}

std::optional<KeptDraft> Journal::openSealed(sealed::JournalKey key) {
    forbidCoreDumps();
    RecordLength = static_cast<int32_t>(store::kSealedJournal.shape.recordLength);
    store::replayRedo(folder_, store::kSealedJournal);
    std::optional<std::pair<int32_t, TextEntry>> draft = recoverSealedDraft(folder_, key);
    auto sealed = std::make_unique<SealedRecords>(folder_, std::move(key));
    sealed_ = sealed.get();
    legacy_ = nullptr;
    records_ = std::move(sealed);
    EntryCount = records_->count();
    dayIndex_.clear();
    if (!draft) return std::nullopt;
    KeptDraft kept;
    kept.number = draft->first;
    kept.text = std::move(draft->second);
    return kept;
}

const store::EntryBase& Journal::base() {
    if (base_.hashes.empty()) {
        if (std::optional<store::EntryBase> read = store::readEntryBase(folder_)) base_ = std::move(*read);
    }
    return base_;
}

const sealed::JournalKey* Journal::sealedKey() const {
    return sealed_ != nullptr ? &sealed_->key() : nullptr;
}

void Journal::closeRecords(bool removeDraft) {
    draftWriter_.settle();
    if (records_ && removeDraft) records_->removeDraft();
    sealed_ = nullptr;
    legacy_ = nullptr;
    records_.reset();
    EntryCount = 0;
}

void Journal::refuseWhileReadOnly() const {
    // The window refuses every command that would get here; this stops one it missed before it writes.
    if (readOnly_)
        throw store::StoreError(store::pathIn(folder_, store::kJournalName), "write", EROFS,
                                "it is open read-only here, since it is open on another machine");
}

int32_t Journal::appendText(const TextEntry& entry) {
    refuseWhileReadOnly();
    draftWriter_.settle();
    ++EntryCount;
    records_->appendText(EntryCount, entry);
    dayIndex_.noteText(EntryCount, entry);
    return EntryCount;
}

int32_t Journal::append(const store::EntryRecord& record) {
    refuseWhileReadOnly();
    draftWriter_.settle();
    rereadIfChangedOutside();
    ++EntryCount;
    records_->append(EntryCount, record);
    dayIndex_.noteRecord(EntryCount, record);
    seenNumber_ = EntryCount;
    seenRecord_ = record;
    return EntryCount;
}

void Journal::remove(int32_t n) {
    refuseWhileReadOnly();
    draftWriter_.settle();
    // The entry the person asked to delete is the one they saw: where the file changed from outside and
    // that entry with it, it stays.
    if (rereadIfChangedOutside()) {
        store::EntryRecord now;
        if (seenNumber_ == n && n <= EntryCount) records_->read(n, now);
        if (seenNumber_ != n || n > EntryCount || !(now == seenRecord_)) {
            outsideNotice_->notDeleted = n;
            return;
        }
    }
    store::RetiredJournal replaced = records_->remove(n, EntryCount);
    seenNumber_ = 0;
    if (!holdsText()) store::noteJournalReplaced(folder_);
    EntryCount = std::max(EntryCount - 1, 1);
    dayIndex_.noteRemoved(n, EntryCount);
    // One close at a time: the one before has long finished by the time another deletion's copy is done.
    if (closing_.joinable()) closing_.join();
    // The close is the system's own, not the store's table: nothing is told of it, and the table is
    // not to be read from a second thread while a test puts calls of its own into it.
    closing_ = std::thread([fd = replaced.release()] { ::close(fd); });
}

void Journal::keepDraft(int32_t n, const store::EntryRecord& record) {
    if (readOnly_) return;
    draftWriter_.post([this, n, record] { records_->keepDraft(n, record); });
}

void Journal::keepTextDraft(int32_t n, const TextEntry& entry) {
    if (readOnly_) return;
    draftWriter_.post([this, n, entry] { sealed_->keepTextDraft(n, entry); });
}

void Journal::endNormally() {
    draftWriter_.settle();
    ended_ = true;
    openMark_.release();
    // A read-only run wrote no draft, and one left by an earlier run stays for the next start that writes.
    if (records_ && !readOnly_) records_->removeDraft();
}

}  // namespace journal
