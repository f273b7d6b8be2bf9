#include "tests/support/prose_journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "store/entry_record.h"
#include "store/file_io.h"
#include "store/fixed_text.h"

namespace testing_support {
namespace {

// splitmix64: small, fast, and the same on every machine.
struct Random {
    uint64_t state;
    uint64_t next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    uint32_t below(uint32_t bound) { return static_cast<uint32_t>(next() % bound); }
};

// One stream for the shape of entry n (its length, rating, blanks) and one for its words, so that a text
// of another length keeps the same words.
Random shapeRandom(int32_t n) { return Random{0x5EED0F10u ^ (static_cast<uint64_t>(n) << 20)}; }
Random wordRandom(int32_t n) { return Random{0x0D1A27u ^ (static_cast<uint64_t>(n) << 24)}; }

// Diary words; none holds a 'z', and "rain" is never followed by "bow".
constexpr std::array<std::string_view, 96> kWords{
    "the",     "a",      "and",    "to",     "of",       "in",     "was",    "we",      "i",       "it",
    "my",      "with",   "for",    "on",     "at",       "after",  "before", "morning", "evening", "walk",
    "walked",  "garden", "rain",   "sun",    "wind",     "cold",   "warm",   "quiet",   "long",    "day",
    "night",   "letter", "wrote",  "read",   "book",     "coffee", "tea",    "market",  "bought",  "bread",
    "mother",  "father", "sister", "friend", "old",      "new",    "work",   "home",    "house",   "kitchen",
    "dinner",  "supper", "lunch",  "slept",  "late",     "early",  "tired",  "happy",   "called",  "visited",
    "town",    "river",  "church", "school", "children", "dog",    "cat",    "little",  "good",    "felt",
    "thought", "about",  "went",   "came",   "back",     "again",  "still",  "much",    "very",    "too",
    "had",     "not",    "all",    "there",  "some",     "time",   "would",  "could",   "that",    "this",
    "then",    "out",    "up",     "down",   "over",     "news",
};

constexpr std::array<const char*, 7> kWeekdays{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                               "Thursday", "Friday", "Saturday"};
constexpr std::array<const char*, 12> kMonths{"January",   "February", "March",    "April",
                                              "May",       "June",     "July",     "August",
                                              "September", "October",  "November", "December"};

struct EntryShape {
    size_t length;
    int16_t rating;
    size_t blanks;  // in front of the text, counted in its length
};

EntryShape shapeOf(int32_t n) {
    Random random = shapeRandom(n);
    EntryShape shape{};
    shape.length = 300 + random.below(6000 - 300 + 1);
    shape.rating = static_cast<int16_t>(random.below(6));
    // Entry 1 is rated, so that the rating each unrated day carries follows from the records alone.
    if (n == 1 && shape.rating == 0) shape.rating = 3;
    shape.blanks = random.below(50) == 0 ? 1 + random.below(3) : 0;
    return shape;
}

void putRecord(int32_t n, JournalShape journalShape, int16_t& carried, unsigned char* out) {
    using namespace std::chrono;
    const sys_days day = sys_days(year(2000) / January / 1) + days(n - 1);
    const year_month_day date(day);
    char dateText[32];
    std::snprintf(dateText, sizeof dateText, "%s %02u, %d", kMonths[static_cast<unsigned>(date.month()) - 1],
                  static_cast<unsigned>(date.day()), static_cast<int>(date.year()));

    EntryShape shape = shapeOf(n);
    if (journalShape == JournalShape::FullTexts) shape = {store::EntryRecord::kEntryTextWidth, 0, 0};
    if (journalShape != JournalShape::AsKept) {
        shape.length -= shape.blanks;  // the window trims them away
        shape.blanks = 0;
        if (shape.rating == 0) shape.rating = carried;
    }
    carried = shape.rating;

    store::EntryRecord record;
    store::putFixedText(record.DayName, kWeekdays[weekday(day).c_encoding()]);
    store::putFixedText(record.DateText, dateText);
    store::putFixedText(record.EntryText,
                        std::string(shape.blanks, ' ') + proseText(n, shape.length - shape.blanks));
    record.Rating = shape.rating;
    store::EntryBytes bytes;
    store::encodeEntryRecord(record, bytes);
    std::copy(bytes.begin(), bytes.end(), out);
}

}  // namespace

std::string proseText(int32_t n, size_t length) {
    Random random = wordRandom(n);
    std::string text;
    text.reserve(length + 64);
    while (text.size() < length) {
        // A paragraph of two to six sentences of four to fourteen words.
        const uint32_t sentences = 2 + random.below(5);
        for (uint32_t s = 0; s < sentences && text.size() < length; ++s) {
            const uint32_t words = 4 + random.below(11);
            for (uint32_t w = 0; w < words; ++w) {
                const std::string_view word = kWords[random.below(kWords.size())];
                const size_t at = text.size();
                text += word;
                if (w == 0) text[at] = static_cast<char>(text[at] - 'a' + 'A');
                text += w + 1 < words ? (random.below(9) == 0 ? ", " : " ") : ".";
            }
            if (s + 1 < sentences) text += ' ';
        }
        text += "\r\n";
    }
    text.resize(length);
    if (text.back() == ' ' || text.back() == '\r') text.back() = '.';
    return text;
}

void writeProseJournal(const std::string& path, int32_t entries, JournalShape shape) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::perror(("cannot write " + path).c_str());
        std::exit(1);
    }
    // A few megabytes at a time: fast, yet a program that measures its own peak memory after writing its
    // journal does not see the journal in it.
    constexpr int32_t perWrite = 500;
    std::vector<unsigned char> buffer(static_cast<size_t>(perWrite) * store::kEntryRecordLength);
    int16_t carried = 0;
    for (int32_t first = 1; first <= entries; first += perWrite) {
        const int32_t count = std::min(perWrite, entries - first + 1);
        for (int32_t i = 0; i < count; ++i)
            putRecord(first + i, shape, carried,
                      buffer.data() + static_cast<size_t>(i) * store::kEntryRecordLength);
        store::writeAt(fd, path, buffer.data(), static_cast<size_t>(count) * store::kEntryRecordLength,
                       static_cast<int64_t>(first - 1) * store::kEntryRecordLength);
    }
    if (::close(fd) != 0) {
        std::perror(("cannot write " + path).c_str());
        std::exit(1);
    }
}

}  // namespace testing_support
