// The plain journal's reads and stores, each after a look at whether another program (a sync tool
// bringing in the other machine's copy) changed the file since this program last saw it. A change from
// outside is never written over: the file is read again by its name, and what the person typed goes on
// top of it.
#include "journal/journal.h"
#include "journal/legacy_records.h"
#include "store/file_io.h"
#include "store/journal_files.h"

namespace journal {

void Journal::openLegacyRecords() {
    auto legacy = std::make_unique<LegacyRecords>(folder_, lock_.folderFd());
    legacy_ = legacy.get();
    sealed_ = nullptr;
    records_ = std::move(legacy);
    EntryCount = records_->count();
    dayIndex_.clear();
    seenNumber_ = 0;
}

bool Journal::rereadIfChangedOutside() {
    if (legacy_ == nullptr || legacy_->lookOutside() == OutsideChange::None) return false;
    // The draft being written is for the file held until now; it is let finish before that file closes.
    draftWriter_.settle();
    const int32_t seenNumber = seenNumber_;
    openLegacyRecords();
    seenNumber_ = seenNumber;
    if (!outsideNotice_) outsideNotice_.emplace();
    outsideNotice_->reread = true;
    return true;
}

void Journal::read(int32_t n, store::EntryRecord& record) {
    rereadIfChangedOutside();
    records_->read(n, record);
    if (legacy_ == nullptr) return;
    seenNumber_ = n;
    seenRecord_ = record;
}

int32_t Journal::store(int32_t n, const store::EntryRecord& record) {
    if (readOnly_) return n;
    draftWriter_.settle();
    if (rereadIfChangedOutside()) {
        // What this program knows the person saw of entry n tells their change from the other's. Where
        // they changed nothing, the file's version stands as it is. Where only they changed it, their
        // version goes on top; where both did, theirs is added as an entry of its own, after the rest.
        const bool known = seenNumber_ == n;
        if (known && record == seenRecord_) return n;
        store::EntryRecord now;
        if (n <= EntryCount) records_->read(n, now);
        const bool onTop = known && n <= EntryCount && (now == seenRecord_ || now == record);
        if (!onTop) {
            outsideNotice_->changedBoth = n;
            outsideNotice_->addedAs = append(record);
            return outsideNotice_->addedAs;
        }
        if (!(now == record)) outsideNotice_->storedOnTop = n;
    }
    records_->write(n, record);
    dayIndex_.noteRecord(n, record);
    if (legacy_ != nullptr) {
        seenNumber_ = n;
        seenRecord_ = record;
    }
    return n;
}

LifeGraphWalk Journal::lifeGraphWalk(int16_t selected) {
    refuseWhileReadOnly();
    rereadIfChangedOutside();
    const LifeGraphWalk walk = walkShown(selected);
    seenNumber_ = 0;
    return walk;
}

std::optional<OutsideNotice> Journal::takeOutsideNotice() {
    std::optional<OutsideNotice> notice;
    notice.swap(outsideNotice_);
    return notice;
}

}  // namespace journal
