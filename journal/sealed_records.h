#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "journal/record_format.h"
#include "sealed/sealed_record.h"
#include "sealed/secret_key.h"
#include "store/entry_file.h"
#include "store/record_blocks.h"
#include "store/sealed_draft.h"

namespace journal {

// The encrypted journal: entries.sealed, a 4096-byte header and then records of 24,576 bytes, each an entry
// of UTF-8 text sealed under the journal's key (sealed/sealed_record.h). The store moves the records as
// bytes, exactly as it moves the legacy ones: the in-place write through the journal's own redo file with
// only the sectors that change, the append, the deletion's block copy (header and all), the batch and the
// block reads. Only here are the records opened and sealed, every write with a fresh nonce, so no byte
// of an entry's text reaches any file of the folder in the clear.
//
// The records hold UTF-8 text: readText, writeText, appendText and the batch's addText; the fixed fields
// of store::EntryRecord in the old code page cannot carry it and are refused (std::logic_error). A record
// that does not open is damaged: read as false, given to a pass as a view with `damaged` set, and never
// written back over by a pass.
//
// Its draft is entries.sealed-draft (store/sealed_draft.h), whose records are sealed here as the
// journal's are, each time with a fresh nonce: keepTextDraft, clearDraft, removeDraft, and at the start
// recoverSealedDraft. The legacy draft of store::EntryRecord is refused as its records are.
class SealedRecords final : public RecordFormat {
public:
    // Opens entries.sealed in `folder` with the journal's key, which the caller opened from this file's
    // header. Throws StoreError where the file is missing, shorter than its header, or of another
    // journal than the key's.
    SealedRecords(const std::string& folder, sealed::JournalKey key);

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

    bool holdsText() const override { return true; }
    bool readText(int32_t n, TextEntry& entry) override;
    const sealed::JournalKey& key() const { return key_; }
    void writeText(int32_t n, const TextEntry& entry) override;
    void appendText(int32_t n, const TextEntry& entry) override;
    // The draft of record n: what storing the window would write, while it differs from the record.
    // Sealed and flushed into entries.sealed-draft; where the record holds `entry` already, the draft
    // is cleared.
    void keepTextDraft(int32_t n, const TextEntry& entry);

private:
    // The last entry read or written and its record's bytes as they were in the file. The window stores
    // the entry shown at every step; where the file still holds these very bytes, the record holds this
    // entry, and telling whether it changed costs a read and no opening. Wiped when it goes.
    struct LastRecord {
        int32_t number = 0;
        std::vector<unsigned char> bytes;
        sealed::SealedEntry entry;
        LastRecord() = default;
        LastRecord(const LastRecord&) = delete;
        LastRecord& operator=(const LastRecord&) = delete;
        ~LastRecord() { forget(); }
        void keep(int32_t n, const std::vector<unsigned char>& held, sealed::SealedEntry&& opened);
        void forget();
        // The entry of record n, where the file still holds the bytes it was kept with.
        const sealed::SealedEntry* holding(int32_t n, const std::vector<unsigned char>& held) const;
    };

    std::string folder_;
    sealed::JournalKey key_;
    LastRecord last_;
    store::EntryFile JournalFileNo;
    // After the journal file, so that it closes first.
    store::SealedDraft draft_;
};

// At the start, under the folder's lock, after the sealed journal's redo file is replayed and before it
// is counted: a whole draft left behind in entries.sealed-draft for this very journal file (its inode),
// over a record that is still the one it was typed over, that opens with `key` and differs from the
// record, is written into record n through the redo file. The draft file goes in every case. Gives the
// entry stored, with its number, or nothing.
std::optional<std::pair<int32_t, TextEntry>> recoverSealedDraft(const std::string& folder,
                                                                const sealed::JournalKey& key);

// Sealed records read many to a read, each opened on the thread that reads it.
class SealedBlocks final : public RecordBlocks {
public:
    SealedBlocks(const sealed::JournalKey& key, const store::EntryFile& file, int32_t first, int32_t last);
    const RecordView* next() override;

private:
    const sealed::JournalKey& key_;
    store::RecordBlockReader records_;
    int64_t length_;
    sealed::SealedEntry entry_;
    RecordView view_;
};

}  // namespace journal
