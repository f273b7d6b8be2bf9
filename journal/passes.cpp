// Every pass over all entries of the journal: the search and its two halves, the search again from an
// entry on or back, and the Life-Graph walk with its batched write-back. A new pass belongs here: it reads
// through RecordFormat::blocks, many records to a read, and writes through RecordFormat::batch.
#include <algorithm>
#include <atomic>
#include <deque>
#include <exception>
#include <future>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "journal/entry_matcher.h"
#include "journal/journal.h"
#include "store/fixed_text.h"
#include "store/journal_files.h"
#include "store/record_blocks.h"

namespace journal {
namespace {

// The matcher of each kind of pattern: the code page's over the legacy journal's bytes, the UTF-8 one over
// a sealed journal's text.
template <class Pattern>
struct MatcherOf;
template <>
struct MatcherOf<matcher::WildcardPattern> {
    using type = EntryMatcher;
    static constexpr bool forText = false;
};
template <>
struct MatcherOf<matcher::TextPattern> {
    using type = TextEntryMatcher;
    static constexpr bool forText = true;
};

// A pattern of the other kind than the journal's records would compare code-page bytes with UTF-8 text.
template <class Pattern>
void refuseOtherKind(const RecordFormat& records) {
    if (records.holdsText() != MatcherOf<Pattern>::forText)
        throw std::logic_error(records.holdsText()
                                   ? "a sealed journal is searched with a UTF-8 pattern"
                                   : "the legacy journal is searched with a code-page pattern");
}

// A damaged record (a sealed one that does not open) shows nothing, and so matches nothing, not even "*".
template <class Matcher>
bool matchesRecord(Matcher& matcher, const RecordView& record) {
    return !record.damaged && matcher.matches(record.text);
}

constexpr int32_t kPerBlock = store::RecordBlockReader::kRecordsPerBlock;

// A journal of this many blocks or more is searched in parts at once, each read and looked at by a thread
// of its own: copying the file's bytes out of the cache costs about as much as looking at them, and each
// part stays in the cache of the core that read it. Below it, a thread is not worth its start, and the
// calls of a search stay on one thread as the store's tests expect.
constexpr int32_t kSplitAt = 8 * kPerBlock;
// Each part at least this many blocks, and no more parts than this: past eight, the reads of a journal in
// the cache come no faster, as the memory's bandwidth is spent. A sealed journal's records are opened as
// they are read, which costs several times the read, so there every core is worth a part of its own.
constexpr int32_t kBlocksPerPart = 4;
constexpr int kMostParts = 8;
constexpr int kMostOpeningParts = 32;

int coresToUse() { return static_cast<int>(std::max(2u, std::thread::hardware_concurrency())); }

int partsFor(int32_t entries, int mostThreads, bool opensRecords) {
    if (entries < kSplitAt || mostThreads == 1) return 1;
    const int32_t blocks = (entries + kPerBlock - 1) / kPerBlock;
    const int most =
        mostThreads > 0 ? mostThreads : std::min(opensRecords ? kMostOpeningParts : kMostParts, coresToUse());
    return std::min(most, static_cast<int>(std::max(2, blocks / kBlocksPerPart)));
}

// Which match of a stretch of records counts: the first, for a search forwards, or the last, for one back.
enum class Nearest { First, Last };

// The match of records `first` to `last` that counts, or 0. Gives up, with 0, once a part nearer than
// `part` has found one (`foundPart`: the nearest part with a match so far).
template <class Pattern>
int32_t matchIn(const RecordFormat& records, int32_t first, int32_t last, const Pattern& pattern,
                Nearest nearest, const std::atomic<int>& foundPart, int part) {
    typename MatcherOf<Pattern>::type matcher(pattern);
    const std::unique_ptr<RecordBlocks> blocks = records.blocks(first, last);
    int32_t found = 0;
    while (const RecordView* record = blocks->next()) {
        const int nearer = foundPart.load(std::memory_order_relaxed);
        if (nearest == Nearest::First ? nearer < part : nearer > part) return 0;
        if (!matchesRecord(matcher, *record)) continue;
        if (nearest == Nearest::First) return record->number;
        found = record->number;
    }
    return found;
}

// On a large stretch the parts are searched at the same time; a part's answer counts only where the
// parts nearer than it have none, and so does a failure to read it, as when the records are read in turn.
// The parts meet at a block's edge, so the reads are those of one pass.
template <class Pattern>
int32_t matchInParts(const RecordFormat& records, int32_t first, int32_t last, const Pattern& pattern,
                     Nearest nearest, int mostThreads) {
    const int32_t entries = last - first + 1;
    const int parts = partsFor(entries, mostThreads, records.holdsText());
    const bool forwards = nearest == Nearest::First;
    std::atomic<int> foundPart{forwards ? parts : -1};
    if (parts == 1) return matchIn(records, first, last, pattern, nearest, foundPart, 0);

    const int32_t blocks = (entries + kPerBlock - 1) / kPerBlock;
    struct Part {
        int32_t first = 0, last = 0, found = 0;
        std::exception_ptr failure;
    };
    std::vector<Part> part(static_cast<size_t>(parts));
    for (int k = 0; k < parts; ++k) {
        part[k].first = first + static_cast<int32_t>(int64_t{blocks} * k / parts) * kPerBlock;
        part[k].last = k + 1 == parts
                           ? last
                           : first + static_cast<int32_t>(int64_t{blocks} * (k + 1) / parts) * kPerBlock - 1;
    }
    auto search = [&](int k) {
        try {
            part[k].found = matchIn(records, part[k].first, part[k].last, pattern, nearest, foundPart, k);
        } catch (...) {
            part[k].failure = std::current_exception();
        }
        if (part[k].found != 0 || part[k].failure) {
            int before = foundPart.load();
            while ((forwards ? k < before : k > before) && !foundPart.compare_exchange_weak(before, k)) {
            }
        }
    };
    // The nearest part on this thread, the others on threads of their own; a part with no thread to be
    // had is searched here after it, in turn.
    const int here = forwards ? 0 : parts - 1;
    std::vector<std::thread> threads;
    std::vector<int> unstarted;
    for (int k = 0; k < parts; ++k) {
        if (k == here) continue;
        try {
            threads.emplace_back(search, k);
        } catch (const std::system_error&) {
            unstarted.push_back(k);
        }
    }
    search(here);
    for (int k : unstarted) search(k);
    for (std::thread& thread : threads) thread.join();
    for (int i = 0; i < parts; ++i) {
        const Part& each = part[forwards ? i : parts - 1 - i];
        if (each.failure) std::rethrow_exception(each.failure);
        if (each.found != 0) return each.found;
    }
    return 0;
}

template <class Pattern>
int32_t findFirstIn(const RecordFormat& records, int32_t EntryCount, const Pattern& pattern,
                    int mostThreads) {
    refuseOtherKind<Pattern>(records);
    return matchInParts(records, 1, EntryCount, pattern, Nearest::First, mostThreads);
}

// Each record is read once, many to a read. Going back, the blocks are read from the entry `from`
// downwards and each block's last match is the nearest. A sealed journal opens each record it reads, which
// on one thread would make F3 over a large journal take seconds: there the stretch is searched in parts,
// as the search from entry 1 is.
template <class Pattern>
int32_t findFromIn(const RecordFormat& records, int32_t EntryCount, const Pattern& pattern, int32_t from,
                   int step) {
    refuseOtherKind<Pattern>(records);
    const int mostThreads = records.holdsText() ? 0 : 1;
    if (step > 0) {
        if (from >= EntryCount) return 0;
        return matchInParts(records, from + 1, EntryCount, pattern, Nearest::First, mostThreads);
    }
    if (from <= 1) return 0;
    if (partsFor(from - 1, mostThreads, records.holdsText()) > 1)
        return matchInParts(records, 1, from - 1, pattern, Nearest::Last, mostThreads);
    typename MatcherOf<Pattern>::type matcher(pattern);
    for (int32_t last = from - 1; last >= 1; last -= kPerBlock) {
        const int32_t first = std::max(1, last - kPerBlock + 1);
        const std::unique_ptr<RecordBlocks> blocks = records.blocks(first, last);
        int32_t nearest = 0;
        while (const RecordView* record = blocks->next()) {
            if (matchesRecord(matcher, *record)) nearest = record->number;
        }
        if (nearest != 0) return nearest;
    }
    return 0;
}

// What the Life-Graph walk needs of one record of a sealed journal, opened ahead of the walk on a thread
// of its own: its number, rating and state, and, only for a record that the walk may write back, its
// fields and its bytes as they lie in the file.
struct SeenRecord {
    int32_t number = 0;
    int16_t rating = 0;
    bool whole = false;
    bool damaged = false;
    bool mayChange = false;
    std::string day, date, text;
    std::vector<unsigned char> bytes;
};

// A record the walk leaves as it is: a damaged one, and a whole one with a rating of its own and nothing
// to trim, which the walk writes back with that rating.
bool staysAsItIs(const RecordView& record) {
    if (record.damaged) return true;
    return record.whole && record.rating >= 1 && record.rating <= 5 &&
           store::trimSpaces(record.day).size() == record.day.size() &&
           store::trimSpaces(record.date).size() == record.date.size() &&
           store::trimSpaces(record.text).size() == record.text.size();
}

std::vector<SeenRecord> seeRecords(const RecordFormat& records, int32_t first, int32_t last) {
    const auto recordLength = static_cast<size_t>(store::kSealedJournal.shape.recordLength);
    std::vector<SeenRecord> seen;
    seen.reserve(static_cast<size_t>(last - first + 1));
    const std::unique_ptr<RecordBlocks> blocks = records.blocks(first, last);
    while (const RecordView* record = blocks->next()) {
        SeenRecord& each = seen.emplace_back();
        each.number = record->number;
        each.rating = record->rating;
        each.whole = record->whole;
        each.damaged = record->damaged;
        if (staysAsItIs(*record)) continue;
        each.mayChange = true;
        each.day = record->day;
        each.date = record->date;
        each.text = record->text;
        each.bytes.assign(record->bytes, record->bytes + recordLength);
    }
    return seen;
}

}  // namespace

int32_t Journal::findFirst(const matcher::WildcardPattern& pattern, int mostThreads) const {
    return findFirstIn(*records_, EntryCount, pattern, mostThreads);
}
int32_t Journal::findFirst(const matcher::TextPattern& pattern, int mostThreads) const {
    return findFirstIn(*records_, EntryCount, pattern, mostThreads);
}
int32_t Journal::findFrom(const matcher::WildcardPattern& pattern, int32_t from, int step) const {
    return findFromIn(*records_, EntryCount, pattern, from, step);
}
int32_t Journal::findFrom(const matcher::TextPattern& pattern, int32_t from, int step) const {
    return findFromIn(*records_, EntryCount, pattern, from, step);
}

// Only the records whose bytes the walk changes are written, gathered into blocks that the store writes
// with two flushes each (a flush takes milliseconds, and a journal of many unrated days changes thousands
// of records); every record is still old or new after a power cut at any instant. The last entry, shown
// but not counted, is written back in the same blocks, so that the window's showing of it afterwards
// finds it as it would store it, rather than making a write of its own with two flushes more.
//
// A large sealed journal's records are opened ahead of the walk, a block to a thread on every core (a
// record takes several times as long to open as to read), while this thread carries the rating on and
// seals what changes. Only the blocks in flight are held, whatever the journal's size. The records read
// ahead lie after those the batch writes, so no read meets a write.
LifeGraphWalk Journal::walkShown(int16_t selected) {
    LifeGraphWalk walk;
    const std::unique_ptr<RecordBatch> changed = records_->batch();
    auto carry = [&](int32_t number, int16_t rating) {
        if (rating >= 1 && rating <= 5) selected = rating;
        if (number < EntryCount) ++walk.shown[selected == 0 ? 0 : 6 - selected];
    };
    if (!records_->holdsText() || EntryCount < kSplitAt) {
        const std::unique_ptr<RecordBlocks> blocks = records_->blocks(1, EntryCount);
        while (const RecordView* record = blocks->next()) {
            carry(record->number, record->rating);
            changed->addShown(*record, selected != 0 ? selected : record->rating);
            // A damaged record is never written over, so it keeps its rating of none.
            if (!record->damaged)
                dayIndex_.noteRating(record->number, selected != 0 ? selected : record->rating);
        }
    } else {
        std::deque<std::future<std::vector<SeenRecord>>> ahead;
        int32_t next = 1;
        auto readAhead = [&] {
            if (next > EntryCount) return;
            const int32_t last = std::min(EntryCount, next + kPerBlock - 1);
            ahead.push_back(std::async(seeRecords, std::cref(*records_), next, last));
            next = last + 1;
        };
        for (int k = 0; k < coresToUse(); ++k) readAhead();
        while (!ahead.empty()) {
            const std::vector<SeenRecord> seen = ahead.front().get();
            ahead.pop_front();
            readAhead();
            for (const SeenRecord& each : seen) {
                carry(each.number, each.rating);
                if (!each.damaged) dayIndex_.noteRating(each.number, selected != 0 ? selected : each.rating);
                if (!each.mayChange) continue;
                const RecordView record{each.number, each.whole, each.damaged, each.day,
                                        each.date,   each.text,  each.rating,  each.bytes.data()};
                changed->addShown(record, selected != 0 ? selected : each.rating);
            }
        }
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
