// The passes that read every entry's day and count its words: the day index's building and the tally of
// the statistics. Like the search, they read a large journal in parts at once, each part on a thread of
// its own, since copying the bytes out of the cache costs as much as looking at them.
#include <array>
#include <exception>
#include <functional>
#include <system_error>
#include <thread>
#include <vector>

#include "journal/day_index.h"
#include "journal/journal.h"
#include "store/fixed_text.h"
#include "store/record_blocks.h"

namespace journal {
namespace {

constexpr int32_t kPerBlock = store::RecordBlockReader::kRecordsPerBlock;
// Below this many blocks a thread is not worth its start; each part at least four blocks.
constexpr int32_t kSplitAt = 8 * kPerBlock;
constexpr int32_t kBlocksPerPart = 4;
constexpr int kMostParts = 8;

// Runs `work(first, last, part)` over entries 1 to `entries` in parts that meet at a block's edge, the
// first on this thread, and passes on the first failure of any.
void inParts(int32_t entries, const std::function<void(int32_t, int32_t, int)>& work, int& partsUsed) {
    int parts = 1;
    if (entries >= kSplitAt) {
        const int32_t blocks = (entries + kPerBlock - 1) / kPerBlock;
        const int most =
            std::min(kMostParts, static_cast<int>(std::max(2u, std::thread::hardware_concurrency())));
        parts = std::min(most, static_cast<int>(std::max(2, blocks / kBlocksPerPart)));
    }
    partsUsed = parts;
    if (parts == 1) {
        work(1, entries, 0);
        return;
    }
    const int32_t blocks = (entries + kPerBlock - 1) / kPerBlock;
    std::vector<std::exception_ptr> failure(static_cast<size_t>(parts));
    auto run = [&](int k) {
        const int32_t first = static_cast<int32_t>(int64_t{blocks} * k / parts) * kPerBlock + 1;
        const int32_t last =
            k + 1 == parts ? entries : static_cast<int32_t>(int64_t{blocks} * (k + 1) / parts) * kPerBlock;
        try {
            work(first, last, k);
        } catch (...) {
            failure[static_cast<size_t>(k)] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    int started = 1;
    try {
        for (; started < parts; ++started) threads.emplace_back(run, started);
    } catch (const std::system_error&) {
    }
    run(0);
    for (int k = started; k < parts; ++k) run(k);
    for (std::thread& thread : threads) thread.join();
    for (const std::exception_ptr& each : failure) {
        if (each) std::rethrow_exception(each);
    }
}

// Blanks between words: the space, the tab, the line break's two bytes and the other ASCII controls of
// white space, and in the code page the no-break space.
constexpr std::array<bool, 256> blanksOf(bool utf8) {
    std::array<bool, 256> blank{};
    for (unsigned char c : {' ', '\t', '\r', '\n', '\v', '\f'}) blank[c] = true;
    if (!utf8) blank[0xA0] = true;
    return blank;
}
constexpr std::array<bool, 256> kCodePageBlanks = blanksOf(false);
constexpr std::array<bool, 256> kUtf8Blanks = blanksOf(true);

// The words and characters of one text, its fill gone. In UTF-8 a character is a byte that does not
// continue one before it; a line break, CR LF, counts once.
void countText(std::string_view text, bool utf8, JournalTally& tally) {
    text = store::trimSpaces(text);
    const std::array<bool, 256>& blank = utf8 ? kUtf8Blanks : kCodePageBlanks;
    int64_t words = 0, characters = 0;
    bool inBlank = true;
    unsigned char before = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool isBlank = blank[byte];
        words += static_cast<int64_t>(inBlank && !isBlank);
        inBlank = isBlank;
        characters +=
            static_cast<int64_t>(!(utf8 && (byte & 0xC0) == 0x80) && !(byte == '\n' && before == '\r'));
        before = byte;
    }
    tally.words += words;
    tally.characters += characters;
}

}  // namespace

const DayIndex& Journal::dayIndex() {
    if (dayIndex_.built()) return dayIndex_;
    dayIndex_.startBuilding(EntryCount);
    const bool utf8 = holdsText();
    int parts = 0;
    inParts(
        EntryCount,
        [&](int32_t first, int32_t last, int) {
            const std::unique_ptr<RecordBlocks> blocks = records_->blocks(first, last);
            while (const RecordView* record = blocks->next())
                dayIndex_.set(record->number, dayOfStamp(record->day, record->date, utf8), record->rating);
        },
        parts);
    dayIndex_.finishBuilding();
    return dayIndex_;
}

JournalTally Journal::tally() {
    const bool utf8 = holdsText();
    const bool building = !dayIndex_.built();
    if (building) dayIndex_.startBuilding(EntryCount);
    std::vector<JournalTally> part(kMostParts);
    int parts = 0;
    inParts(
        EntryCount,
        [&](int32_t first, int32_t last, int k) {
            JournalTally& mine = part[static_cast<size_t>(k)];
            const std::unique_ptr<RecordBlocks> blocks = records_->blocks(first, last);
            while (const RecordView* record = blocks->next()) {
                countText(record->text, utf8, mine);
                if (building)
                    dayIndex_.set(record->number, dayOfStamp(record->day, record->date, utf8),
                                  record->rating);
            }
        },
        parts);
    if (building) dayIndex_.finishBuilding();
    JournalTally all;
    all.entries = EntryCount;
    for (int k = 0; k < parts; ++k) {
        all.words += part[static_cast<size_t>(k)].words;
        all.characters += part[static_cast<size_t>(k)].characters;
    }
    return all;
}

}  // namespace journal
