#include "journal/sealed_records.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "store/file_io.h"
#include "store/fixed_text.h"
#include "store/journal_files.h"
#include "store/store_error.h"

namespace journal {
namespace {

const store::RecordShape& shape() { return store::kSealedJournal.shape; }

// Where the journal's id lies in the header (sealed/journal_header.h).
constexpr int64_t kIdAt = 20;

sealed::SealedEntry sealedOf(const TextEntry& entry) {
    return {entry.day, entry.date, entry.text, entry.rating};
}

TextEntry textOf(sealed::SealedEntry&& entry) {
    return {std::move(entry.day), std::move(entry.date), std::move(entry.text), entry.rating};
}

// Whether record n lies wholly beyond the end of a file of `length` bytes: such a record reads as the
// empty entry, as in the legacy journal, while one the file ends inside does not open and is damaged.
bool beyondEnd(int32_t n, int64_t length) { return shape().offsetOf(n) >= length; }

[[noreturn]] void refuseRecordFields() {
    throw std::logic_error(
        "the sealed journal holds UTF-8 text: its records go through readText and writeText");
}

class SealedBatch final : public RecordBatch {
public:
    SealedBatch(const sealed::JournalKey& key, store::EntryFile& file) : key_(key), batch_(file) {}
    void add(int32_t, const store::EntryRecord&) override { refuseRecordFields(); }
    void addText(int32_t n, const TextEntry& entry) override {
        const std::vector<unsigned char> bytes = sealed::sealRecord(key_, sealedOf(entry));
        batch_.addBytes(n, bytes.data());
    }
    void addShown(const RecordView& view, int16_t rating) override {
        // A damaged record stays as it is: writing what it showed (nothing) would hide the loss.
        if (view.damaged) return;
        const std::string_view day = store::trimSpaces(view.day);
        const std::string_view date = store::trimSpaces(view.date);
        const std::string_view text = store::trimSpaces(view.text);
        // Sealing again gives other bytes even for the same entry, so the unchanged ones are told here.
        if (view.whole && rating == view.rating && day.size() == view.day.size() &&
            date.size() == view.date.size() && text.size() == view.text.size())
            return;
        const std::vector<unsigned char> bytes =
            sealed::sealRecord(key_, {std::string(day), std::string(date), std::string(text), rating});
        if (view.whole) {
            batch_.addBytes(view.number, bytes.data(), view.bytes);
        } else {
            batch_.addBytes(view.number, bytes.data());
        }
    }
    void finish() override { batch_.finish(); }

private:
    const sealed::JournalKey& key_;
    store::EntryRecordBatch batch_;
};

}  // namespace

SealedBlocks::SealedBlocks(const sealed::JournalKey& key, const store::EntryFile& file, int32_t first,
                           int32_t last)
    : key_(key),
      records_(file.fd(), file.path(), first, last, file.shape()),
      length_(store::fileLength(file.fd(), file.path())) {}

const RecordView* SealedBlocks::next() {
    const unsigned char* bytes = records_.next();
    if (bytes == nullptr) return nullptr;
    view_.number = records_.number();
    view_.whole = records_.wholeInFile();
    view_.bytes = bytes;
    view_.damaged = false;
    entry_ = {};
    if (!beyondEnd(view_.number, length_) &&
        !sealed::openRecord(key_, {bytes, static_cast<size_t>(shape().recordLength)}, entry_)) {
        view_.damaged = true;
        entry_ = {};
    }
    view_.day = entry_.day;
    view_.date = entry_.date;
    view_.text = entry_.text;
    view_.rating = entry_.rating;
    return &view_;
}

SealedRecords::SealedRecords(const std::string& folder, sealed::JournalKey key)
    : folder_(folder), key_(std::move(key)) {
    const std::string path = store::pathIn(folder, store::kSealedName);
    // Opened only where it stands: a sealed journal is made whole, header first, by its conversion, and
    // an empty file made here would be no journal at all.
    if (!store::isPresent(folder, store::kSealedName)) throw store::StoreError(path, "open", ENOENT);
    JournalFileNo = store::OpenEntryFile(path, store::kSealedJournal);
    unsigned char id[sizeof key_.id] = {};
    const bool whole = store::fileLength(JournalFileNo.fd(), path) >= shape().headerLength &&
                       store::readAt(JournalFileNo.fd(), path, id, sizeof id, kIdAt) == sizeof id;
    if (!whole || std::memcmp(id, key_.id.data(), sizeof id) != 0) {
        throw store::StoreError(path, "open", EINVAL,
                                whole ? "it is another journal than the one its key was opened from"
                                      : "it ends inside its header");
    }
}

int32_t SealedRecords::count() const { return store::CountEntries(JournalFileNo); }

bool SealedRecords::readText(int32_t n, TextEntry& entry) {
    entry = {};
    if (beyondEnd(n, store::fileLength(JournalFileNo.fd(), JournalFileNo.path()))) return true;
    std::vector<unsigned char> bytes(static_cast<size_t>(shape().recordLength));
    const size_t present = store::ReadRecordBytes(JournalFileNo, n, bytes.data());
    sealed::SealedEntry opened;
    if (present != bytes.size() || !sealed::openRecord(key_, bytes, opened)) return false;
    entry = textOf(std::move(opened));
    return true;
}

void SealedRecords::writeText(int32_t n, const TextEntry& entry) {
    // Every step through the journal writes the entry shown back: sealing it again would cost a write
    // and two flushes each time, for bytes that say the same.
    std::vector<unsigned char> held(static_cast<size_t>(shape().recordLength));
    const size_t present = store::ReadRecordBytes(JournalFileNo, n, held.data());
    sealed::SealedEntry opened;
    if (present == held.size() && sealed::openRecord(key_, held, opened) && opened == sealedOf(entry)) return;
    const std::vector<unsigned char> bytes = sealed::sealRecord(key_, sealedOf(entry));
    store::WriteRecordBytes(JournalFileNo, n, bytes.data());
}

void SealedRecords::appendText(int32_t n, const TextEntry& entry) {
    // A journal always has an entry 1, which an empty file holds only once it is stored. An entry added
    // after records the file does not hold yet would leave them a hole of zeros, which reads as damage:
    // they are written as the empty entries they read as, in the same write.
    const int64_t length = store::fileLength(JournalFileNo.fd(), JournalFileNo.path());
    store::EntryRecordBatch batch(JournalFileNo);
    for (int32_t k = 1; k < n; ++k) {
        if (beyondEnd(k, length)) batch.addBytes(k, sealed::sealRecord(key_, {}).data());
    }
    batch.addBytes(n, sealed::sealRecord(key_, sealedOf(entry)).data());
    batch.finish();
}

void SealedRecords::read(int32_t, store::EntryRecord&) { refuseRecordFields(); }
void SealedRecords::write(int32_t, const store::EntryRecord&) { refuseRecordFields(); }
void SealedRecords::append(int32_t, const store::EntryRecord&) { refuseRecordFields(); }

store::RetiredJournal SealedRecords::remove(int32_t n, int32_t entryCount) {
    return store::rebuildJournalWithout(JournalFileNo, folder_, entryCount, n);
}

std::unique_ptr<RecordBatch> SealedRecords::batch() {
    return std::make_unique<SealedBatch>(key_, JournalFileNo);
}

std::unique_ptr<RecordBlocks> SealedRecords::blocks(int32_t first, int32_t last) const {
    return std::make_unique<SealedBlocks>(key_, JournalFileNo, first, last);
}

void SealedRecords::keepDraft(int32_t, const store::EntryRecord&) { refuseRecordFields(); }

void SealedRecords::keepTextDraft(int32_t n, const TextEntry& entry) {
    // Zeros where the file does not hold the record, as the start reads it back.
    std::vector<unsigned char> held(static_cast<size_t>(shape().recordLength), 0);
    const size_t present = store::ReadRecordBytes(JournalFileNo, n, held.data());
    const bool beyond = beyondEnd(n, store::fileLength(JournalFileNo.fd(), JournalFileNo.path()));
    sealed::SealedEntry opened;
    const bool holdsIt = beyond ? entry == TextEntry{}
                                : present == held.size() && sealed::openRecord(key_, held, opened) &&
                                      opened == sealedOf(entry);
    if (holdsIt) {
        draft_.clear();
        return;
    }
    const std::vector<unsigned char> bytes = sealed::sealRecord(key_, sealedOf(entry));
    draft_.keep(JournalFileNo, n, held.data(), bytes.data());
}

void SealedRecords::clearDraft() { draft_.clear(); }
void SealedRecords::removeDraft() { draft_.remove(); }

std::optional<std::pair<int32_t, TextEntry>> recoverSealedDraft(const std::string& folder,
                                                                const sealed::JournalKey& key) {
    const std::optional<store::SealedDraftSlot> slot = store::readSealedDraft(folder);
    std::optional<std::pair<int32_t, TextEntry>> stored;
    if (slot && store::isPresent(folder, store::kSealedName)) {
        store::EntryFile journal =
            store::OpenEntryFile(store::pathIn(folder, store::kSealedName), store::kSealedJournal);
        const int32_t n = slot->number;
        sealed::SealedEntry draft;
        // The record after the last is the one a New Entry appends.
        if (store::journalInode(journal) == slot->inode && n >= 1 && n <= store::CountEntries(journal) + 1 &&
            sealed::openRecord(key, slot->record, draft)) {
            std::vector<unsigned char> held(static_cast<size_t>(shape().recordLength), 0);
            store::ReadRecordBytes(journal, n, held.data());
            sealed::SealedEntry opened;
            const bool same = held == slot->base && sealed::openRecord(key, held, opened) && opened == draft;
            if (held == slot->base && !same) {
                store::WriteRecordBytes(journal, n, slot->record.data());
                stored.emplace(n, textOf(std::move(draft)));
            }
        }
        store::CloseEntryFile(journal);
    }
    if (slot || store::isPresent(folder, store::kSealedDraftName)) store::removeSealedDraft(folder);
    return stored;
}

bool SealedRecords::isOpen() const { return JournalFileNo.isOpen(); }

}  // namespace journal
