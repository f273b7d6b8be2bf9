#pragma once

#include <memory>
#include <string>

#include "journal/outside_change.h"
#include "journal/record_format.h"
#include "store/entry_draft.h"
#include "store/entry_file.h"
#include "store/record_blocks.h"

namespace journal {

// The journal of the old program, byte for byte: entries.dat of 6057-byte records (store/entry_record.h),
// each write through the redo file (store/entry_file.h), the draft in entries.draft (store/entry_draft.h).
class LegacyRecords final : public RecordFormat {
public:
    // Opens entries.dat in `folder`, creating it empty where there is none. `folderFd` is the folder held
    // open, in which the journal's name is looked up for a change from outside.
    explicit LegacyRecords(const std::string& folder, int folderFd = -1);

    int32_t count() const override;
    void read(int32_t n, store::EntryRecord& record) override;
    void write(int32_t n, const store::EntryRecord& record) override;
    void append(int32_t n, const store::EntryRecord& record) override;
    store::RetiredJournal remove(int32_t n, int32_t entryCount) override;
    std::unique_ptr<RecordBatch> batch() override;
    std::unique_ptr<RecordBlocks> blocks(int32_t first, int32_t last) const override;
    void keepDraft(int32_t n, const store::EntryRecord& record) override;
    void clearDraft() override;
    void removeDraft() override;
    bool isOpen() const override;
    // What another program did to the file since this one last saw it: every write of this one (a
    // record, an append, a batch, a deletion's new file) is seen as it ends.
    OutsideChange lookOutside() const { return outside_.look(); }

private:
    std::string folder_;
    // The open journal file, for the whole run; a deletion puts a fresh handle on the new file here.
    store::EntryFile JournalFileNo;
    store::EntryDraft draft_;
    OutsideWatch outside_;
};

// Legacy records read many to a read from any open descriptor of a journal file, such as the export's
// read-only one.
class LegacyBlocks final : public RecordBlocks {
public:
    LegacyBlocks(int fd, std::string path, int32_t first, int32_t last);
    const RecordView* next() override;

private:
    store::RecordBlockReader records_;
    RecordView view_;
};

}  // namespace journal
