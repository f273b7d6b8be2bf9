#include "store/journal_rebuild.h"

#include "store/entry_record.h"
#include "store/file_io.h"

#include <vector>

namespace store {
namespace {

// Writes the records of a fresh file in order, several at a time: one write per record into new pages
// costs three times what the same bytes cost in larger pieces. Nothing is held beyond one batch.
class BatchedRecordWriter {
public:
    explicit BatchedRecordWriter(EntryFile& file) : file_(file) { batch_.reserve(kBatchRecords * kEntryRecordLength); }

    void append(const EntryRecord& record) {
        EntryBytes bytes;
        encodeEntryRecord(record, bytes);
        batch_.insert(batch_.end(), bytes.begin(), bytes.end());
        if (batch_.size() == kBatchRecords * kEntryRecordLength) flush();
    }

    void flush() {
        if (batch_.empty()) return;
        writeAt(file_.fd(), file_.path(), batch_.data(), batch_.size(), written_);
        written_ += static_cast<int64_t>(batch_.size());
        batch_.clear();
    }

private:
    static constexpr size_t kBatchRecords = 16;

    EntryFile& file_;
    std::vector<unsigned char> batch_;
    int64_t written_ = 0;
};

}  // namespace

void rebuildJournalWithout(EntryFile& journal, const std::string& folder, int32_t entryCount,
                           int32_t skipped) {
    const std::string journalPath = pathIn(folder, kJournalName);
    const std::string scratchPath = pathIn(folder, kScratchName);

    // A leftover of a deletion that stopped before its rename: the copy always starts from an empty file.
    if (isPresent(folder, kScratchName)) removeFile(scratchPath);
    EntryFile scratch = OpenEntryFile(scratchPath);

    // One record at a time through a record of our own; the journal is never held whole. Only the counted
    // records are copied, so a damaged tail of less than half a record stays behind and the new file ends
    // at a record boundary.
    EntryRecord copy;
    BatchedRecordWriter target(scratch);
    for (int32_t source = 1; source <= entryCount; ++source) {
        if (source == skipped) continue;
        ReadEntryRecord(journal, source, copy);
        target.append(copy);
    }
    target.flush();

    // The copy must be on disk before its name can stand for the journal, or a crash just after the
    // rename could leave an entries.dat that is short or full of holes.
    syncFile(scratch.fd(), scratch.path());
    CloseEntryFile(journal);
    CloseEntryFile(scratch);
    renameFile(scratchPath, journalPath);
    syncFolder(folder);
    journal = OpenEntryFile(journalPath);
}

void recoverJournal(const std::string& folder) {
    if (isPresent(folder, kJournalName) || !isPresent(folder, kScratchName)) return;
    renameFile(pathIn(folder, kScratchName), pathIn(folder, kJournalName));
    syncFolder(folder);
}

}  // namespace store
