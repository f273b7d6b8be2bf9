// The plain journal's reads and stores, each after a look at whether another program (a sync tool
// bringing in the other machine's copy) changed the file since this program last saw it. A change from
// outside is never written over: the file is read again by its name, and what the person typed goes on
// top of it.
#include "journal/journal.h"
#include "journal/legacy_records.h"
#include "store/descriptor.h"
#include "store/entry_base.h"
#include "store/file_io.h"
#include "store/journal_files.h"
#include "store/record_blocks.h"
#include "store/store_error.h"
#include "store/sys_calls.h"

namespace journal {

// What came in from outside is whole, the other machine's version as the sync tool wrote it: the state
// both sides held. It becomes the base of a later merge before anything typed here goes on top of it;
// left as it was, the next start would take the journal with this side's changes in it for the base, and
// a conflict copy's older version of a record changed here would then win over it.
void Journal::takeJournalAsBase() {
    if (readOnly_) return;
    const std::string path = store::pathIn(folder_, store::kJournalName);
    try {
        const int fd = store::openForReading(path);
        if (fd < 0) return;
        const store::Descriptor file(fd);
        store::EntryBase base;
        base.journal = store::identityOf(file.fd(), path);
        base.hashes.reserve(static_cast<size_t>(EntryCount));
        store::RecordBlockReader reader(file.fd(), path, 1, EntryCount);
        while (const unsigned char* record = reader.next())
            base.hashes.push_back(store::hashRecord(record, store::kEntryRecordLength));
        store::writeEntryBase(folder_, base);
        base_ = std::move(base);
    } catch (const store::StoreError&) {
        // The base only helps a later merge: one that cannot be made is left out, as the start leaves it.
        store::sysCalls().unlink(store::pathIn(folder_, store::baseNameOf(folder_)).c_str());
    }
}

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
    takeJournalAsBase();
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
