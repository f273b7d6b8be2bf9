#include "journal/legacy_records.h"

#include <cstring>
#include <span>
#include <utility>

#include "store/file_io.h"
#include "store/fixed_text.h"
#include "store/journal_files.h"

namespace journal {
namespace {

// Whether showing and storing changes the field: only spaces in front of some other character do, since
// the spaces at the end go back as the fill they were.
bool shownTextDiffers(std::string_view stored) {
    return !stored.empty() && stored.front() == ' ' &&
           stored.find_first_not_of(' ') != std::string_view::npos;
}

// The text a field holds after the window has shown it and stored it again: without the spaces at both
// ends, filled up again. The window's conversion between the field and the text box gives back every byte
// as it came, so the trimmed bytes stand for what it would store, without turning thousands of texts into
// the box's characters and back.
void putShownText(std::span<char> field, std::string_view stored) {
    store::putFixedText(field, store::trimSpaces(stored));
}

// The same into a record's bytes, at the field's place, which hold the stored text already: most records
// written back change only in their rating, and their texts stay as they are.
void putShownBytes(unsigned char* at, std::string_view stored) {
    if (shownTextDiffers(stored)) putShownText({reinterpret_cast<char*>(at), stored.size()}, stored);
}

class LegacyBatch final : public RecordBatch {
public:
    LegacyBatch(store::EntryFile& file, OutsideWatch& outside) : batch_(file), outside_(outside) {}

    void add(int32_t n, const store::EntryRecord& record) override { batch_.add(n, record); }

    void addShown(const RecordView& view, int16_t rating) override {
        if (view.whole && rating == view.rating && !shownTextDiffers(view.day) &&
            !shownTextDiffers(view.date) && !shownTextDiffers(view.text))
            return;
        if (!view.whole) {
            // Read in part: written whole, through what the window would store.
            store::EntryRecord record;
            putShownText(record.DayName, view.day);
            putShownText(record.DateText, view.date);
            putShownText(record.EntryText, view.text);
            record.Rating = rating;
            batch_.add(view.number, record);
            return;
        }
        std::memcpy(written_.data(), view.bytes, written_.size());
        putShownBytes(written_.data() + store::kDayNameOffset, view.day);
        putShownBytes(written_.data() + store::kDateTextOffset, view.date);
        putShownBytes(written_.data() + store::kEntryTextOffset, view.text);
        store::putRating(written_.data(), rating);
        batch_.add(view.number, written_, view.bytes);
    }

    void finish() override {
        batch_.finish();
        outside_.noteOwnWrite();
    }

private:
    store::EntryRecordBatch batch_;
    OutsideWatch& outside_;
    store::EntryBytes written_;
};

}  // namespace

LegacyBlocks::LegacyBlocks(int fd, std::string path, int32_t first, int32_t last)
    : records_(fd, std::move(path), first, last) {}

const RecordView* LegacyBlocks::next() {
    const unsigned char* bytes = records_.next();
    if (bytes == nullptr) return nullptr;
    view_.number = records_.number();
    view_.whole = records_.wholeInFile();
    view_.day = store::dayNameBytes(bytes);
    view_.date = store::dateTextBytes(bytes);
    view_.text = store::entryTextBytes(bytes);
    view_.rating = store::ratingOf(bytes);
    view_.bytes = bytes;
    return &view_;
}

LegacyRecords::LegacyRecords(const std::string& folder, int folderFd)
    : folder_(folder), JournalFileNo(store::OpenEntryFile(store::pathIn(folder, store::kJournalName))) {
    if (folderFd >= 0)
        outside_.watch(folderFd, JournalFileNo.fd(), store::kJournalName, JournalFileNo.path());
}

int32_t LegacyRecords::count() const { return store::CountEntries(JournalFileNo); }

void LegacyRecords::read(int32_t n, store::EntryRecord& record) {
    store::ReadEntryRecord(JournalFileNo, n, record);
}

void LegacyRecords::write(int32_t n, const store::EntryRecord& record) {
    store::WriteEntryRecord(JournalFileNo, n, record);
    outside_.noteOwnWrite();
}

void LegacyRecords::append(int32_t n, const store::EntryRecord& record) {
    store::WriteEntryRecord(JournalFileNo, n, record);
    outside_.noteOwnWrite();
}

store::RetiredJournal LegacyRecords::remove(int32_t n, int32_t entryCount) {
    store::RetiredJournal replaced = store::rebuildJournalWithout(JournalFileNo, folder_, entryCount, n);
    if (outside_.watching()) outside_.follow(JournalFileNo.fd());
    return replaced;
}

std::unique_ptr<RecordBatch> LegacyRecords::batch() {
    return std::make_unique<LegacyBatch>(JournalFileNo, outside_);
}

std::unique_ptr<RecordBlocks> LegacyRecords::blocks(int32_t first, int32_t last) const {
    return std::make_unique<LegacyBlocks>(JournalFileNo.fd(), JournalFileNo.path(), first, last);
}

void LegacyRecords::keepDraft(int32_t n, const store::EntryRecord& record) {
    draft_.keep(JournalFileNo, n, record);
}

void LegacyRecords::clearDraft() { draft_.clear(); }

void LegacyRecords::removeDraft() { draft_.remove(); }

bool LegacyRecords::isOpen() const { return JournalFileNo.isOpen(); }

}  // namespace journal
