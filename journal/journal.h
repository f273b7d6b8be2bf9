#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "journal/day_index.h"
#include "journal/draft_writer.h"
#include "journal/open_mark.h"
#include "journal/record_format.h"
#include "journal/start_up.h"
#include "sealed/secret_key.h"
#include "store/entry_base.h"
#include "store/entry_record.h"
#include "store/journal_lock.h"

namespace matcher {
class WildcardPattern;
class TextPattern;
}  // namespace matcher

namespace journal {

struct FindQuery;
struct FoundEntry;
struct TagCount;
class SealedRecords;
class LegacyRecords;

// From now on the program makes no core dump (PR_SET_DUMPABLE 0, through the table of system calls), so
// that no key and no entry of a sealed journal is ever written out in the clear by a crash. Called before
// a sealed journal's key is derived, and again as it opens. Throws StoreError where it cannot be done.
void forbidCoreDumps();

// Thrown to leave a command once the program has ended: the window's handler that runs it catches it,
// and nothing more of the journal is touched.
struct Ended {};

// For entries 1 to EntryCount - 1 of a Life-Graph walk: how many were shown with no rating selected ([0])
// and with each rating Very Good to Very Bad selected ([1] to [5]).
using ShownRatings = std::array<int32_t, 6>;

// What was typed into entry `number` but not stored before the program last ended, stored at the start.
struct KeptDraft {
    int32_t number = 0;
    store::EntryRecord record;
    // The entry stored, for a journal of UTF-8 text (a sealed journal), in place of `record`.
    TextEntry text;
};

// The texts of all entries counted: words are runs of characters between blanks and line breaks, and a
// line break is one character. A damaged record counts as an entry with no text.
struct JournalTally {
    int64_t entries = 0;
    int64_t words = 0;
    int64_t characters = 0;
};

// What the journal found on the disk that another program had changed (outside_store.cpp), gathered
// until the window tells it once, after the command.
struct OutsideNotice {
    // The file was read again: at least one change from outside was found and kept.
    bool reread = false;
    // What the person typed into this entry was stored on top of the change from outside.
    int32_t storedOnTop = 0;
    // The entry had been changed from outside as well: what the person typed was added as entry `addedAs`.
    int32_t changedBoth = 0;
    int32_t addedAs = 0;
    // The entry the person asked to delete had been changed from outside, so it was kept.
    int32_t notDeleted = 0;
};

struct LifeGraphWalk {
    ShownRatings shown{};
    // The rating selected once the last entry has been shown, 0 for none.
    int16_t selected = 0;
};

// An open journal, below the windows: the folder's lock, the journal file with its redo file and its
// draft, the start-up, the count, reading, storing, adding and deleting an entry, and every pass over all
// entries (passes.cpp). The window that shows an entry keeps only which one it shows and what it shows.
//
// From the end of the program on (ended()), nothing is written any more: a command still running leaves
// by Ended at its next step that asks for it.
class Journal {
public:
    Journal() = default;
    // Waits for the draft being written and for the replaced journal's close.
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    // Takes the folder's lock, before anything of the journal is read or asked, even the password: two
    // programs on one folder would each write back their own stale copy of the entries over the other's.
    // False, at once, when another program holds it. Where the day's backup holds it, waits for the
    // backup's copy to end, calling `beforeWaiting` first (the window puts up the busy cursor). Then
    // finishes a restore that was cut off after it was decided.
    bool lock(const std::string& folder, const std::function<void()>& beforeWaiting = {});
    // Under the lock: the start-up steps (start_up.h), then the journal opened and counted. Gives the
    // entry the start stored from a draft left behind, if any.
    std::optional<KeptDraft> open(StartSteps steps = StartSteps::Everything);
    // Whether the folder holds a sealed journal (entries.sealed), which openSealed opens in place of
    // open(). Asked under the lock, once a conversion cut off has been finished.
    bool sealedPresent() const;
    // What open() merged of the conflict copies a sync tool left, told once; empty where there were none.
    std::string takeMergeMessage() { return std::exchange(mergeMessage_, {}); }
    // The plain journal's base as open() loaded it (store/entry_base.h): what each record held then, the
    // side both copies of a synced journal grew from, for a merge with a copy changed elsewhere.
    // Read from entries.base the first time it is asked for where the start found it right as it stood;
    // empty where there is none.
    const store::EntryBase& base();
    // Under the lock, in place of open(): the sealed journal of the folder (entries.sealed) with the key
    // the gate opened from its header. From here on the program makes no core dump. Its start finishes a
    // write cut off, from its own redo file, and stores a draft left behind (entries.sealed-draft), which
    // it gives; a deletion's copy is built under its own name and needs no step. Throws StoreError where
    // the folder holds no sealed journal, or one of another key.
    std::optional<KeptDraft> openSealed(sealed::JournalKey key);
    // Whether the entries are UTF-8 text (a sealed journal): readText and storeText, not read and store.
    bool holdsText() const { return records_ && records_->holdsText(); }
    bool isOpen() const { return records_ && records_->isOpen(); }

    const std::string& folder() const { return folder_; }
    // For the password menu's steps (sealed_password.h), which work under the lock held here: the
    // folder's descriptor; the sealed journal's key, null for a plain journal; and the journal's file
    // closed, the lock kept, so that a conversion can replace it and open() or openSealed() open the other.
    // `removeDraft` also removes the draft file, once the journal it was for is gone.
    int folderFd() const { return lock_.folderFd(); }
    const sealed::JournalKey* sealedKey() const;
    void closeRecords(bool removeDraft = false);
    int32_t entryCount() const { return EntryCount; }

    // Reads record n, from the file the journal's name stands for now (outside_store.cpp).
    void read(int32_t n, store::EntryRecord& record);
    // Writes record n, 1 <= n <= entryCount(): through the redo file, flushed, unless the file holds these
    // very bytes already. Where another program changed the file since this one last saw it, the file is
    // read again first and the record goes on top of that change, or after it as an entry of its own
    // where both changed it (outside_store.cpp). Gives the number the record stands at.
    int32_t store(int32_t n, const store::EntryRecord& record);
    // A journal opened read-only (open on another machine) writes nothing: store, storeText and the
    // draft do nothing, and the window refuses the commands that would append, delete or walk.
    void setReadOnly() { readOnly_ = true; }
    bool readOnly() const { return readOnly_; }
    // The mark in the folder that tells other machines this journal is open here (open_mark.h); released
    // by every end.
    OpenMark& openMark() { return openMark_; }
    // What the stores found changed from outside since the last time this was asked.
    std::optional<OutsideNotice> takeOutsideNotice();
    // Adds the record as a new last entry and gives its number.
    int32_t append(const store::EntryRecord& record);
    // The same for a journal of UTF-8 text. readText is false, with `entry` empty, where record n is
    // damaged; storeText writes nothing where the record holds the entry already.
    bool readText(int32_t n, TextEntry& entry) { return records_->readText(n, entry); }
    void storeText(int32_t n, const TextEntry& entry) {
        if (readOnly_) return;
        draftWriter_.settle();
        records_->writeText(n, entry);
        dayIndex_.noteText(n, entry);
    }
    int32_t appendText(const TextEntry& entry);
    // Deletes entry n; a journal always keeps an entry 1, even when the only one went. The file the
    // deletion replaced is closed on a thread of its own: on a large journal the close frees its blocks,
    // which takes long, and nobody need wait for it.
    void remove(int32_t n);

    // The draft: what storing the window would write into record n, while it differs from it. Written
    // and flushed on the draft's own thread (draft_writer.h), after every write of the journal asked for
    // before it; `written` runs on that thread after each, and takeDraftOutcome() tells how it went.
    void keepDraft(int32_t n, const store::EntryRecord& record);
    // The same for a journal of UTF-8 text.
    void keepTextDraft(int32_t n, const TextEntry& entry);
    void onDraftWritten(std::function<void()> written) { draftWriter_.onDone(std::move(written)); }
    std::optional<DraftOutcome> takeDraftOutcome() { return draftWriter_.takeOutcome(); }
    // Waits until the drafts given are written, for a test.
    void waitForDraft() { draftWriter_.drain(); }
    void clearDraft() {
        if (readOnly_) return;
        draftWriter_.settle();
        records_->clearDraft();
    }

    // The program ends: from now on nothing is written. endNormally also removes the draft, which every
    // normal way out has emptied by storing the entry; after a failure the draft stays for the next start.
    void endNormally();
    void end() {
        ended_ = true;
        openMark_.release();
    }
    bool ended() const { return ended_; }
    // Leaves the command by Ended once the program has ended.
    void leaveIfEnded() const {
        if (ended_) throw Ended{};
    }

    // The passes over all entries, in passes.cpp.
    //
    // The first of entries 1 to entryCount() whose text matches, or 0. On a large journal the search runs
    // on as many threads as pay off, at most `mostThreads` when it is above 0.
    // The legacy journal takes a pattern of the code page, a sealed one a UTF-8 pattern; the other kind is
    // refused with std::logic_error.
    int32_t findFirst(const matcher::WildcardPattern& pattern, int mostThreads = 0) const;
    int32_t findFirst(const matcher::TextPattern& pattern, int mostThreads = 0) const;
    // The nearest entry after (step 1) or before (step -1) entry `from` whose text matches, or 0.
    int32_t findFrom(const matcher::WildcardPattern& pattern, int32_t from, int step) const;
    int32_t findFrom(const matcher::TextPattern& pattern, int32_t from, int step) const;
    // What showing entries 1 to entryCount() one after the other in the journal window leaves behind,
    // worked out from the records alone: each entry rated 1 to 5 selects that rating, any other keeps the
    // selection of the entry before (at first `selected`), and each record is written back with its texts
    // trimmed and the selected rating, or its own where none is selected.
    LifeGraphWalk walkShown(int16_t selected);
    // The same as Life-Graph runs it on the plain journal: the file read again first where another
    // program changed it, and the walk's writes known as this program's own (outside_store.cpp).
    LifeGraphWalk lifeGraphWalk(int16_t selected);
    // The day and rating of every entry: built by one pass the first time it is asked for, and kept
    // right by every write of the journal after that (day_passes.cpp).
    const DayIndex& dayIndex();
    // The words and characters of all texts, by one pass, which builds the day index as well where it is
    // not built yet.
    JournalTally tally();
    // Entries `first` to `last` in order, many to a read, each handed to `each` (printing a range).
    void eachEntry(int32_t first, int32_t last, const std::function<void(const RecordView&)>& each) const;

    // Find All and Tags, in find_all.cpp. The entries `first` to `last` that the query finds, in their
    // order, added to `found`; a large range is read in parts at once, as the search reads.
    void findAll(const FindQuery& query, int32_t first, int32_t last, std::vector<FoundEntry>& found,
                 int mostThreads = 0) const;
    // Every tag of entries 1 to entryCount(), sorted by tagKey.
    std::vector<TagCount> countTags(int mostThreads = 0) const;

private:
    // The plain journal's file read again by its name, where another program changed it.
    bool rereadIfChangedOutside();
    void refuseWhileReadOnly() const;
    void openLegacyRecords();
    // The journal just read again from outside becomes the base of a later merge (outside_store.cpp).
    void takeJournalAsBase();

    std::string folder_;
    store::JournalLock lock_;
    std::unique_ptr<RecordFormat> records_;
    // records_ where the journal is sealed, for its own draft; null otherwise.
    SealedRecords* sealed_ = nullptr;
    // records_ where the journal is the plain one, whose file is watched for changes from outside.
    LegacyRecords* legacy_ = nullptr;
    // The record this program last read or wrote, with its number: what it knows the person saw.
    int32_t seenNumber_ = 0;
    store::EntryRecord seenRecord_;
    std::optional<OutsideNotice> outsideNotice_;
    int32_t RecordLength = 0;
    int32_t EntryCount = 0;
    bool ended_ = false;
    bool readOnly_ = false;
    OpenMark openMark_;
    std::string mergeMessage_;
    store::EntryBase base_;
    DayIndex dayIndex_;
    // The thread that closes the file the last deletion replaced.
    std::thread closing_;
    // After records_, so that it stops, with the draft it writes, before the journal file closes.
    DraftWriter draftWriter_;
};

}  // namespace journal
