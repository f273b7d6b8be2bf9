// Search: the first entry, counted from entry 1, whose text matches.
#include <atomic>
#include <exception>
#include <optional>
#include <system_error>
#include <thread>

#include "journal_window/form1.h"
#include "journal_window/search_text.h"
#include "matcher/wildcard_match.h"
#include "platform/messages.h"
#include "store/record_blocks.h"

namespace journal_window {
namespace {

const QString kCredit =
    QStringLiteral("Wendle Journal 95 was written by its author, with thanks to every diarist.");

}  // namespace

void Form1::cmdSearch_Click() {
    // Stored first, as Next and Previous store, so that what was typed is in the journal before the search
    // looks at the entries as the file holds them; showing it again then puts the window in that form.
    StoreEntry();
    ShowEntry();
    const QString answer = host_.inputBox(this, QStringLiteral("Enter text to search for"),
                                          QStringLiteral("Search"), /*masked=*/false);
    if (answer.isEmpty()) return;
    const SearchText search = searchTextFrom(answer);
    if (search.shown == QLatin1String("PLUMTWIST")) platform::inform(host_, this, kCredit);

    // An unclosed "[" is reported before the walk, so it changes no entry and no position.
    const std::optional<matcher::WildcardPattern> pattern = matcher::compileWildcard(search.pattern);
    if (!pattern) {
        platform::inform(
            host_, this,
            QStringLiteral("Text : ") + search.shown + QStringLiteral(" is not a valid search text."));
        return;
    }
    lastSearch_ = search;

    int32_t found = 0;
    {
        // The walk over the journal takes as long as the journal is big; the messages wait for the user.
        const BusyCommand busy(*this);
        found = findEntry(*pattern);
        if (found != 0) {
            StoreEntry();
            CurrentEntry = found;
            ShowEntry();
        }
    }
    if (found == 0) platform::inform(host_, this, notFoundText(search));
}

namespace {

// The first of records `first` to `last` whose text the pattern matches, or 0. Each half of a split
// search has a matcher of its own, since a matcher upper-cases into a buffer it holds. Gives up, with 0,
// once `stop` is set.
int32_t firstMatchIn(store::EntryFile& journal, int32_t first, int32_t last,
                     const matcher::WildcardPattern& pattern, const std::atomic<bool>& stop) {
    EntryMatcher matcher(pattern);
    store::RecordBlockReader records(journal, first, last);
    while (const unsigned char* bytes = records.next()) {
        if (stop.load(std::memory_order_relaxed)) return 0;
        if (matcher.matches(bytes)) return records.number();
    }
    return 0;
}

// A journal of this many blocks or more is searched in two halves at once, each read and looked at by a
// thread of its own: copying the file's bytes out of the cache costs about as much as looking at them, and
// each half stays in the cache of the core that read it. Below it, the thread is not worth its start, and
// the calls of a search stay on one thread as the store's tests expect.
constexpr int32_t kSplitAt = 8 * store::RecordBlockReader::kRecordsPerBlock;

}  // namespace

// Entries 1 to EntryCount are tested in turn, and for each one the entry shown is shown again. That
// showing writes the record back in the form the window shows, which the first showing of the command has
// already given it: only the first of those repeats can change anything, so it is the only one run. After
// it nothing writes to the file until the search ends, and the tested records are read many to a read and
// looked at where they lie. On a large journal the later half is searched at the same time as the first;
// its answer counts only where the first half has none, and so does a failure to read it, as when the
// records are read in turn. The halves meet at a block's edge, so the reads are those of one pass.
int32_t Form1::findEntry(const matcher::WildcardPattern& pattern) {
    ShowEntry();
    std::atomic<bool> stop{false};
    if (EntryCount < kSplitAt) return firstMatchIn(JournalFileNo, 1, EntryCount, pattern, stop);

    constexpr int32_t perBlock = store::RecordBlockReader::kRecordsPerBlock;
    const int32_t blocks = (EntryCount + perBlock - 1) / perBlock;
    const int32_t later = blocks / 2 * perBlock + 1;  // the first record of the later half
    int32_t laterFound = 0;
    std::exception_ptr laterFailure;
    std::thread laterHalf;
    try {
        laterHalf = std::thread([&] {
            try {
                laterFound = firstMatchIn(JournalFileNo, later, EntryCount, pattern, stop);
            } catch (...) {
                laterFailure = std::current_exception();
            }
        });
    } catch (const std::system_error&) {
        // No thread to be had: the one pass.
        return firstMatchIn(JournalFileNo, 1, EntryCount, pattern, stop);
    }
    int32_t found = 0;
    try {
        found = firstMatchIn(JournalFileNo, 1, later - 1, pattern, stop);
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

}  // namespace journal_window
