#include "journal/sealed_records.h"

#include <sodium.h>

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

// The batch seals what it is given a run at a time, on every core (sealing a record costs several times
// writing it), and hands the run to the store's batch in the order it came, so that the store's blocks
// and flushes are what they would be one record at a time. It holds one run, whatever the journal's size.
class SealedBatch final : public RecordBatch {
public:
    SealedBatch(const sealed::JournalKey& key, store::EntryFile& file) : key_(key), batch_(file) {}
    void add(int32_t, const store::EntryRecord&) override { refuseRecordFields(); }
    void addText(int32_t n, const TextEntry& entry) override { hold(n, sealedOf(entry), nullptr); }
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
        hold(view.number, {std::string(day), std::string(date), std::string(text), rating},
             view.whole ? view.bytes : nullptr);
    }
    void finish() override {
        sealRun();
        batch_.finish();
    }

private:
    static constexpr size_t kRun = 256;

    // `held` is the record as the file holds it, where the caller has it: copied, since the caller's
    // bytes go before the run is sealed.
    void hold(int32_t n, sealed::SealedEntry&& entry, const unsigned char* held) {
        const size_t length = sealed::kSealedRecordSize;
        numbers_.push_back(n);
        entries_.push_back(std::move(entry));
        hasHeld_.push_back(held != nullptr);
        if (held != nullptr) held_.insert(held_.end(), held, held + length);
        if (entries_.size() == kRun) sealRun();
    }

    void sealRun() {
        if (entries_.empty()) return;
        const size_t length = sealed::kSealedRecordSize;
        sealed_.resize(entries_.size() * length);
        sealed::sealRecords(key_, entries_, sealed_.data());
        size_t heldAt = 0;
        for (size_t i = 0; i < entries_.size(); ++i) {
            if (hasHeld_[i]) {
                batch_.addBytes(numbers_[i], sealed_.data() + i * length, held_.data() + heldAt);
                heldAt += length;
            } else {
                batch_.addBytes(numbers_[i], sealed_.data() + i * length);
            }
        }
        numbers_.clear();
        entries_.clear();
        hasHeld_.clear();
        held_.clear();
    }

    const sealed::JournalKey& key_;
    store::EntryRecordBatch batch_;
    std::vector<int32_t> numbers_;
    std::vector<sealed::SealedEntry> entries_;
    std::vector<bool> hasHeld_;
    std::vector<unsigned char> held_;
    std::vector<unsigned char> sealed_;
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

namespace {

// Wipes a string's bytes, all it ever held, before it lets them go.
void wipe(std::string& text) {
    text.resize(text.capacity());
    sodium_memzero(text.data(), text.size());
    text.clear();
}

}  // namespace

void SealedRecords::LastRecord::keep(int32_t n, const std::vector<unsigned char>& held,
                                     sealed::SealedEntry&& opened) {
    forget();
    number = n;
    bytes = held;
    entry = std::move(opened);
}

void SealedRecords::LastRecord::forget() {
    number = 0;
    bytes.clear();
    wipe(entry.day);
    wipe(entry.date);
    wipe(entry.text);
    entry.rating = 0;
}

const sealed::SealedEntry* SealedRecords::LastRecord::holding(int32_t n,
                                                              const std::vector<unsigned char>& held) const {
    // Any write of the record, by whichever path (a batch, a deletion's block copy, a draft's recovery),
    // seals it with a fresh nonce, so bytes that are the same are the same entry.
    return number == n && bytes == held ? &entry : nullptr;
}

bool SealedRecords::readText(int32_t n, TextEntry& entry) {
    entry = {};
    if (beyondEnd(n, store::fileLength(JournalFileNo.fd(), JournalFileNo.path()))) return true;
    std::vector<unsigned char> bytes(static_cast<size_t>(shape().recordLength));
    const size_t present = store::ReadRecordBytes(JournalFileNo, n, bytes.data());
    sealed::SealedEntry opened;
    if (present != bytes.size() || !sealed::openRecord(key_, bytes, opened)) return false;
    entry = textOf(sealed::SealedEntry(opened));
    last_.keep(n, bytes, std::move(opened));
    return true;
}

void SealedRecords::writeText(int32_t n, const TextEntry& entry) {
    // Every step through the journal writes the entry shown back: sealing it again would cost a write
    // and two flushes each time, for bytes that say the same.
    std::vector<unsigned char> held(static_cast<size_t>(shape().recordLength));
    const size_t present = store::ReadRecordBytes(JournalFileNo, n, held.data());
    sealed::SealedEntry wanted = sealedOf(entry);
    if (present == held.size()) {
        if (const sealed::SealedEntry* kept = last_.holding(n, held)) {
            if (*kept == wanted) return;
        } else {
            sealed::SealedEntry opened;
            const bool same = sealed::openRecord(key_, held, opened) && opened == wanted;
            if (same) {
                last_.keep(n, held, std::move(opened));
                return;
            }
        }
    }
    const std::vector<unsigned char> bytes = sealed::sealRecord(key_, wanted);
    store::WriteRecordBytes(JournalFileNo, n, bytes.data());
    // What sealRecord kept of a text beyond its field is what the record holds.
    last_.keep(n, bytes, sealed::keptEntry(wanted));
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
