#include "journal/base_records.h"

#include <algorithm>
#include <map>

#include "store/entry_record.h"
#include "store/file_io.h"
#include "store/fixed_text.h"
#include "store/journal_files.h"
#include "store/store_error.h"
#include "store/sys_calls.h"

namespace journal {
namespace {

store::RecordHash hashOf(const store::EntryRecord& record) {
    store::EntryBytes bytes;
    store::encodeEntryRecord(record, bytes);
    return store::hashRecord(bytes.data(), bytes.size());
}

// Whether showing and storing a field changes it: only spaces in front of another character do.
bool shownDiffers(std::string_view stored) {
    return !stored.empty() && stored.front() == ' ' &&
           stored.find_first_not_of(' ') != std::string_view::npos;
}

class BaseKeeper {
public:
    BaseKeeper(std::string folder, store::EntryBase base)
        : folder_(std::move(folder)), base_(std::move(base)) {}

    std::vector<store::RecordHash>& hashes() { return base_.hashes; }

    void note(int32_t n, const store::RecordHash& hash) {
        if (n < 1) return;
        if (base_.hashes.size() < static_cast<size_t>(n)) {
            base_.hashes.resize(static_cast<size_t>(n), emptyHash());
            changed_ = true;
        }
        store::RecordHash& held = base_.hashes[static_cast<size_t>(n - 1)];
        changed_ = changed_ || held != hash;
        held = hash;
    }
    void changed() { changed_ = true; }

    // The base on the disk follows at the end of the run (and at every start): a write of it after each
    // store would put its own calls, and its own ways to fail, into every command. A run cut off leaves
    // the base of its start, which a merge takes as it is: a record changed since is changed in the
    // journal, and a copy that changed it too is kept both ways.
    void save() {
        if (!changed_) return;
        try {
            base_.journal = journalNow();
            store::writeEntryBase(folder_, base_);
            changed_ = false;
        } catch (const store::StoreError&) {
            // The journal holds every word already. A base that could not follow it goes, so that it is
            // never taken for the journal's; a later merge then keeps both ways what differs.
            store::sysCalls().unlink(store::pathIn(folder_, store::kBaseName).c_str());
        }
    }

    const store::EntryBase& base() const { return base_; }

    static store::RecordHash emptyHash() {
        static const store::RecordHash empty = hashOf(store::EntryRecord{});
        return empty;
    }

private:
    store::FileIdentity journalNow() const {
        const std::string path = store::pathIn(folder_, store::kJournalName);
        const int fd = store::openForReading(path);
        if (fd < 0) return {};
        store::FileIdentity identity;
        try {
            identity = store::identityOf(fd, path);
        } catch (...) {
            store::sysCalls().close(fd);
            throw;
        }
        store::sysCalls().close(fd);
        return identity;
    }

    std::string folder_;
    store::EntryBase base_;
    bool changed_ = false;
};

class BaseBatch final : public RecordBatch {
public:
    BaseBatch(std::unique_ptr<RecordBatch> inner, BaseKeeper& keeper)
        : inner_(std::move(inner)), keeper_(keeper) {}

    void add(int32_t n, const store::EntryRecord& record) override {
        inner_->add(n, record);
        written_[n] = hashOf(record);
    }
    void addShown(const RecordView& view, int16_t rating) override {
        inner_->addShown(view, rating);
        // What the batch writes: the texts trimmed and filled again, and the rating; nothing where that
        // gives the bytes the file holds.
        if (view.whole && rating == view.rating && !shownDiffers(view.day) && !shownDiffers(view.date) &&
            !shownDiffers(view.text))
            return;
        store::EntryRecord record;
        store::putFixedText(record.DayName, store::trimSpaces(view.day));
        store::putFixedText(record.DateText, store::trimSpaces(view.date));
        store::putFixedText(record.EntryText, store::trimSpaces(view.text));
        record.Rating = rating;
        written_[view.number] = hashOf(record);
    }
    void finish() override {
        inner_->finish();
        if (written_.empty()) return;
        for (const auto& [n, hash] : written_) keeper_.note(n, hash);
    }

private:
    std::unique_ptr<RecordBatch> inner_;
    BaseKeeper& keeper_;
    std::map<int32_t, store::RecordHash> written_;
};

class BaseRecords final : public RecordFormat {
public:
    BaseRecords(std::unique_ptr<RecordFormat> inner, const std::string& folder, store::EntryBase base)
        : inner_(std::move(inner)), keeper_(folder, std::move(base)) {}

    int32_t count() const override { return inner_->count(); }
    void read(int32_t n, store::EntryRecord& record) override { inner_->read(n, record); }
    void write(int32_t n, const store::EntryRecord& record) override {
        inner_->write(n, record);
        keeper_.note(n, hashOf(record));
    }
    void append(int32_t n, const store::EntryRecord& record) override {
        inner_->append(n, record);
        keeper_.note(n, hashOf(record));
    }
    store::RetiredJournal remove(int32_t n, int32_t entryCount) override {
        store::RetiredJournal retired = inner_->remove(n, entryCount);
        std::vector<store::RecordHash>& hashes = keeper_.hashes();
        if (n >= 1 && static_cast<size_t>(n) <= hashes.size()) hashes.erase(hashes.begin() + (n - 1));
        if (hashes.empty()) hashes.push_back(BaseKeeper::emptyHash());
        keeper_.changed();
        return retired;
    }
    std::unique_ptr<RecordBatch> batch() override {
        return std::make_unique<BaseBatch>(inner_->batch(), keeper_);
    }
    std::unique_ptr<RecordBlocks> blocks(int32_t first, int32_t last) const override {
        return inner_->blocks(first, last);
    }
    void keepDraft(int32_t n, const store::EntryRecord& record) override { inner_->keepDraft(n, record); }
    void clearDraft() override { inner_->clearDraft(); }
    // The end of a normal run: the base goes to the disk with it.
    void removeDraft() override {
        inner_->removeDraft();
        keeper_.save();
    }
    const store::EntryBase& base() const { return keeper_.base(); }
    bool isOpen() const override { return inner_->isOpen(); }

private:
    std::unique_ptr<RecordFormat> inner_;
    BaseKeeper keeper_;
};

}  // namespace

const store::EntryBase* baseOf(const RecordFormat& records) {
    const auto* keeping = dynamic_cast<const BaseRecords*>(&records);
    return keeping != nullptr ? &keeping->base() : nullptr;
}

std::unique_ptr<RecordFormat> keepingBase(std::unique_ptr<RecordFormat> records, const std::string& folder,
                                          store::EntryBase base) {
    return std::make_unique<BaseRecords>(std::move(records), folder, std::move(base));
}

}  // namespace journal
