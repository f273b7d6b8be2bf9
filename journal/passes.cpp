// Every pass over all entries of the journal: the search and its two halves, the search again from an
// entry on or back, and the Life-Graph walk with its batched write-back. A new pass belongs here: it reads
// through RecordFormat::blocks, many records to a read, and writes through RecordFormat::batch.
#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

#include "journal/entry_matcher.h"
#include "journal/journal.h"
#include "store/record_blocks.h"

namespace journal {
namespace {

// The first of records `first` to `last` whose text the pattern matches, or 0. Gives up, with 0, once a
// part before `part` has found one.
int32_t firstMatchIn(const RecordFormat& records, int32_t first, int32_t last,
                     const matcher::WildcardPattern& pattern, const std::atomic<int>& firstFoundPart,
                     int part) {
    EntryMatcher matcher(pattern);
    const std::unique_ptr<RecordBlocks> blocks = records.blocks(first, last);
    while (const RecordView* record = blocks->next()) {
        if (firstFoundPart.load(std::memory_order_relaxed) < part) return 0;
        if (matcher.matches(record->text)) return record->number;
    }
    return 0;
}

constexpr int32_t kPerBlock = store::RecordBlockReader::kRecordsPerBlock;

// A journal of this many blocks or more is searched in parts at once, each read and looked at by a thread
// of its own: copying the file's bytes out of the cache costs about as much as looking at them, and each
// part stays in the cache of the core that read it. Below it, a thread is not worth its start, and the
// calls of a search stay on one thread as the store's tests expect.
constexpr int32_t kSplitAt = 8 * kPerBlock;
// Each part at least this many blocks, and no more parts than this: past eight, the reads of a journal in
// the cache come no faster, as the memory's bandwidth is spent.
constexpr int32_t kBlocksPerPart = 4;
constexpr int kMostParts = 8;

int partsFor(int32_t entries, int mostThreads) {
    if (entries < kSplitAt || mostThreads == 1) return 1;
    const int32_t blocks = (entries + kPerBlock - 1) / kPerBlock;
    const int most =
        mostThreads > 0
            ? mostThreads
            : std::min(kMostParts, static_cast<int>(std::max(2u, std::thread::hardware_concurrency())));
    return std::min(most, static_cast<int>(std::max(2, blocks / kBlocksPerPart)));
}

}  // namespace

// On a large journal the parts are searched at the same time; a part's answer counts only where the parts
// before it have none, and so does a failure to read it, as when the records are read in turn. The parts
// meet at a block's edge, so the reads are those of one pass.
int32_t Journal::findFirst(const matcher::WildcardPattern& pattern, int mostThreads) const {
    const int parts = partsFor(EntryCount, mostThreads);
    std::atomic<int> firstFoundPart{parts};
    if (parts == 1) return firstMatchIn(*records_, 1, EntryCount, pattern, firstFoundPart, 0);

    const int32_t blocks = (EntryCount + kPerBlock - 1) / kPerBlock;
    struct Part {
        int32_t first = 0, last = 0, found = 0;
        std::exception_ptr failure;
    };
    std::vector<Part> part(static_cast<size_t>(parts));
    for (int k = 0; k < parts; ++k) {
        part[k].first = static_cast<int32_t>(int64_t{blocks} * k / parts) * kPerBlock + 1;
        part[k].last =
            k + 1 == parts ? EntryCount : static_cast<int32_t>(int64_t{blocks} * (k + 1) / parts) * kPerBlock;
    }
    auto search = [&](int k) {
        try {
            part[k].found = firstMatchIn(*records_, part[k].first, part[k].last, pattern, firstFoundPart, k);
        } catch (...) {
            part[k].failure = std::current_exception();
        }
        if (part[k].found != 0 || part[k].failure) {
            int before = firstFoundPart.load();
            while (k < before && !firstFoundPart.compare_exchange_weak(before, k)) {
            }
        }
    };
    // The first part on this thread, the others on threads of their own; a part with no thread to be had
    // is searched here after the first, in turn.
    std::vector<std::thread> threads;
    int started = 1;
    try {
        for (; started < parts; ++started) threads.emplace_back(search, started);
    } catch (const std::system_error&) {
    }
    search(0);
    for (int k = started; k < parts; ++k) search(k);
    for (std::thread& thread : threads) thread.join();
    for (const Part& each : part) {
        if (each.failure) std::rethrow_exception(each.failure);
        if (each.found != 0) return each.found;
    }
    return 0;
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

void Journal::eachEntry(int32_t first, int32_t last,
                        const std::function<void(const RecordView&)>& each) const {
    const std::unique_ptr<RecordBlocks> blocks = records_->blocks(first, last);
    while (const RecordView* record = blocks->next()) each(*record);
}

}  // namespace journal
