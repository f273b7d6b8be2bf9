// Every pass over all entries of the journal: the search and its two halves, the search again from an
// entry on or back, and the Life-Graph walk with its batched write-back. A new pass belongs here: it reads
// through RecordFormat::blocks, many records to a read, and writes through RecordFormat::batch.
#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>

#include "journal/entry_matcher.h"
#include "journal/journal.h"
#include "store/record_blocks.h"

namespace journal {
namespace {

// The first of records `first` to `last` whose text the pattern matches, or 0. Gives up, with 0, once
// `stop` is set.
int32_t firstMatchIn(const RecordFormat& records, int32_t first, int32_t last,
                     const matcher::WildcardPattern& pattern, const std::atomic<bool>& stop) {
    EntryMatcher matcher(pattern);
    const std::unique_ptr<RecordBlocks> blocks = records.blocks(first, last);
    while (const RecordView* record = blocks->next()) {
        if (stop.load(std::memory_order_relaxed)) return 0;
        if (matcher.matches(record->text)) return record->number;
    }
    return 0;
}

constexpr int32_t kPerBlock = store::RecordBlockReader::kRecordsPerBlock;

// A journal of this many blocks or more is searched in two halves at once, each read and looked at by a
// thread of its own: copying the file's bytes out of the cache costs about as much as looking at them, and
// each half stays in the cache of the core that read it. Below it, the thread is not worth its start, and
// the calls of a search stay on one thread as the store's tests expect.
constexpr int32_t kSplitAt = 8 * kPerBlock;

}  // namespace

// On a large journal the later half is searched at the same time as the first; its answer counts only
// where the first half has none, and so does a failure to read it, as when the records are read in turn.
// The halves meet at a block's edge, so the reads are those of one pass.
int32_t Journal::findFirst(const matcher::WildcardPattern& pattern) const {
    std::atomic<bool> stop{false};
    if (EntryCount < kSplitAt) return firstMatchIn(*records_, 1, EntryCount, pattern, stop);

    const int32_t blocks = (EntryCount + kPerBlock - 1) / kPerBlock;
    const int32_t later = blocks / 2 * kPerBlock + 1;  // the first record of the later half
    int32_t laterFound = 0;
    std::exception_ptr laterFailure;
    std::thread laterHalf;
    try {
        laterHalf = std::thread([&] {
            try {
                laterFound = firstMatchIn(*records_, later, EntryCount, pattern, stop);
            } catch (...) {
                laterFailure = std::current_exception();
            }
        });
    } catch (const std::system_error&) {
        // No thread to be had: the one pass.
        return firstMatchIn(*records_, 1, EntryCount, pattern, stop);
    }
    int32_t found = 0;
    try {
        found = firstMatchIn(*records_, 1, later - 1, pattern, stop);
    } catch (...) {
        stop = true;
        laterHalf.join();
        throw;
    }
    if (found != 0) stop = true;
    laterHalf.join();
    if (found != 0) return found;
    if (laterFailure) std::rethrow_exception(laterFailure);
    return laterFound;
}

// Each record is read once, many to a read. Going back, the blocks are read from the entry `from`
// downwards and each block's last match is the nearest.
int32_t Journal::findFrom(const matcher::WildcardPattern& pattern, int32_t from, int step) const {
    EntryMatcher matcher(pattern);
    if (step > 0) {
        if (from >= EntryCount) return 0;
        const std::unique_ptr<RecordBlocks> blocks = records_->blocks(from + 1, EntryCount);
        while (const RecordView* record = blocks->next()) {
            if (matcher.matches(record->text)) return record->number;
        }
        return 0;
    }
    for (int32_t last = from - 1; last >= 1; last -= kPerBlock) {
        const int32_t first = std::max(1, last - kPerBlock + 1);
        const std::unique_ptr<RecordBlocks> blocks = records_->blocks(first, last);
        int32_t nearest = 0;
        while (const RecordView* record = blocks->next()) {
            if (matcher.matches(record->text)) nearest = record->number;
        }
        if (nearest != 0) return nearest;
    }
    return 0;
}

// Only the records whose bytes the walk changes are written, gathered into blocks that the store writes
// with two flushes each (a flush takes milliseconds, and a journal of many unrated days changes thousands
// of records); every record is still old or new after a power cut at any instant. The last entry, shown
// but not counted, is written back in the same blocks, so that the window's showing of it afterwards
// finds it as it would store it, rather than making a write of its own with two flushes more.
LifeGraphWalk Journal::walkShown(int16_t selected) {
    LifeGraphWalk walk;
    const std::unique_ptr<RecordBatch> changed = records_->batch();
    const std::unique_ptr<RecordBlocks> blocks = records_->blocks(1, EntryCount);
    while (const RecordView* record = blocks->next()) {
        if (record->rating >= 1 && record->rating <= 5) selected = record->rating;
        if (record->number < EntryCount) ++walk.shown[selected == 0 ? 0 : 6 - selected];
        changed->addShown(*record, selected != 0 ? selected : record->rating);
    }
    changed->finish();
    walk.selected = selected;
    return walk;
}

}  // namespace journal
