// The passes that read every entry's day and count its words: the day index's building and the tally of
// the statistics. Like the search, they read a large journal in parts at once, each part on a thread of
// its own, since copying the bytes out of the cache costs as much as looking at them.
#include <array>
#include <exception>
#include <functional>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "journal/day_index.h"
#include "journal/day_stats.h"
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

// Blanks between words: the space, and the tab, the line break's two bytes and the other ASCII controls
// of white space (9 to 13); in the code page the no-break space too.
bool isBlank(unsigned char byte, bool utf8) {
    return byte == ' ' || static_cast<unsigned char>(byte - 9) < 5 || (!utf8 && byte == 0xA0);
}

#if defined(__x86_64__)
// Sixty-four bytes at a time, as every x86-64 processor can: the texts are most of what the pass reads,
// and a byte at a time the counting would cost several times the read.
template <class Test>
uint64_t maskOf(const char* at, Test test) {
    uint64_t mask = 0;
    for (int k = 0; k < 4; ++k) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * k));
        mask |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(test(bytes)))) << (16 * k);
    }
    return mask;
}
#endif

}  // namespace

// A stretch of 64 bytes is counted through bit masks, a bit a byte: the blanks, whose ends give the starts
// of words, and the bytes that are no character of their own (the continuation bytes of UTF-8, the LF of
// a CR LF).
TextCount countText(std::string_view text, bool utf8) {
    text = store::trimSpaces(text);
    const char* at = text.data();
    const char* const end = at + text.size();
    TextCount counted;
    // Whether the byte before the stretch is a blank (or the start), and a CR.
    bool blankBefore = true, crBefore = false;
#if defined(__x86_64__)
    for (; end - at >= 64; at += 64) {
        const uint64_t blank =
            utf8
                ? maskOf(at,
                         [](__m128i b) {
                             const __m128i low = _mm_sub_epi8(b, _mm_set1_epi8(9));
                             // 9 to 13: below 5 once 9 is taken off, unsigned.
                             const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(low, _mm_set1_epi8(4)), low);
                             return _mm_or_si128(control, _mm_cmpeq_epi8(b, _mm_set1_epi8(' ')));
                         })
                : maskOf(at, [](__m128i b) {
                      const __m128i low = _mm_sub_epi8(b, _mm_set1_epi8(9));
                      const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(low, _mm_set1_epi8(4)), low);
                      return _mm_or_si128(_mm_or_si128(control, _mm_cmpeq_epi8(b, _mm_set1_epi8(' '))),
                                          _mm_cmpeq_epi8(b, _mm_set1_epi8(static_cast<char>(0xA0))));
                  });
        const uint64_t cr = maskOf(at, [](__m128i b) { return _mm_cmpeq_epi8(b, _mm_set1_epi8('\r')); });
        const uint64_t lf = maskOf(at, [](__m128i b) { return _mm_cmpeq_epi8(b, _mm_set1_epi8('\n')); });
        uint64_t noCharacter = lf & ((cr << 1) | static_cast<uint64_t>(crBefore));
        if (utf8) {
            noCharacter |= maskOf(at, [](__m128i b) {
                // 80 to BF: the continuation bytes.
                return _mm_cmpeq_epi8(_mm_and_si128(b, _mm_set1_epi8(static_cast<char>(0xC0))),
                                      _mm_set1_epi8(static_cast<char>(0x80)));
            });
        }
        const uint64_t blankShifted = (blank << 1) | static_cast<uint64_t>(blankBefore);
        counted.words += __builtin_popcountll(~blank & blankShifted);
        counted.characters += 64 - __builtin_popcountll(noCharacter);
        blankBefore = (blank >> 63) != 0;
        crBefore = (cr >> 63) != 0;
    }
#endif
    for (; at != end; ++at) {
        const auto byte = static_cast<unsigned char>(*at);
        const bool blank = isBlank(byte, utf8);
        counted.words += static_cast<int64_t>(blankBefore && !blank);
        counted.characters +=
            static_cast<int64_t>(!(utf8 && (byte & 0xC0) == 0x80) && !(byte == '\n' && crBefore));
        blankBefore = blank;
        crBefore = byte == '\r';
    }
    return counted;
}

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
                const TextCount counted = countText(record->text, utf8);
                mine.words += counted.words;
                mine.characters += counted.characters;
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
