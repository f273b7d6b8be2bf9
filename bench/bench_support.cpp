#include "bench/bench_support.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "store/entry_record.h"
#include "store/file_io.h"
#include "store/fixed_text.h"

namespace bench_support {
namespace {

[[noreturn]] void fail(const std::string& what) {
    std::perror(what.c_str());
    std::exit(1);
}

// A small fixed-seed generator, so that every run writes the same journal.
struct Random {
    uint64_t state;
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<uint32_t>(state >> 16);
    }
};

constexpr std::array<std::string_view, 32> kWords{
    "the",  "a",      "walk",    "to",    "garden", "rain",   "and",    "we",     "had",    "dinner", "with",
    "old",  "friend", "morning", "slept", "late",   "wrote",  "letter", "mother", "called", "work",   "was",
    "long", "quiet",  "evening", "read",  "book",   "coffee", "market", "bought", "bread",  "of"};

constexpr std::array<const char*, 7> kWeekdays{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                               "Thursday", "Friday", "Saturday"};

Random randomFor(int32_t n) { return Random{0x9E3779B97F4A7C15ull * static_cast<uint64_t>(n + 1) | 1}; }

void putRecord(int32_t n, char* out) {
    using namespace std::chrono;
    const sys_days day = sys_days(year(2000) / January / 1) + days(n - 1);
    const year_month_day date(day);
    char dateText[16];
    std::snprintf(dateText, sizeof dateText, "%u/%u/%02d", static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<int>(date.year()) % 100);

    store::EntryRecord record;
    store::putFixedText(record.DayName, kWeekdays[weekday(day).c_encoding()]);
    store::putFixedText(record.DateText, dateText);
    store::putFixedText(record.EntryText, entryText(n));
    record.Rating = static_cast<int16_t>(1 + randomFor(n).next() % 5);
    store::EntryBytes bytes;
    store::encodeEntryRecord(record, bytes);
    std::copy(bytes.begin(), bytes.end(), out);
}

}  // namespace

std::string entryText(int32_t n) {
    constexpr size_t width = store::EntryRecord::kEntryTextWidth;
    Random random = randomFor(n);
    random.next();  // the first draw is the rating's
    std::string text;
    text.reserve(width + 16);
    while (text.size() < width) {
        text += kWords[random.next() % kWords.size()];
        text += random.next() % 12 == 0 ? "\r\n" : " ";
    }
    text.resize(width);
    // Ends on a character of its own, never in a space the store would trim or half a line break.
    if (text[width - 2] == '\r') text[width - 2] = ' ';
    text[width - 1] = '.';
    return text;
}

void writeJournal(const std::string& path, int32_t entries) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) fail("cannot write " + path);
    // A few megabytes at a time: fast, yet a program that measures its own peak memory after writing its
    // journal does not see the journal in it.
    constexpr int32_t perWrite = 1000;
    std::vector<char> buffer(static_cast<size_t>(perWrite) * store::kEntryRecordLength);
    for (int32_t first = 1; first <= entries; first += perWrite) {
        const int32_t count = std::min(perWrite, entries - first + 1);
        for (int32_t i = 0; i < count; ++i)
            putRecord(first + i, buffer.data() + static_cast<size_t>(i) * store::kEntryRecordLength);
        store::writeAt(fd, path, buffer.data(), static_cast<size_t>(count) * store::kEntryRecordLength,
                       static_cast<int64_t>(first - 1) * store::kEntryRecordLength);
    }
    if (::close(fd) != 0) fail("cannot write " + path);
}

const std::string& sharedJournal(int32_t entries) {
    static std::map<int32_t, std::unique_ptr<testing_support::TempFolder>> folders;
    std::unique_ptr<testing_support::TempFolder>& folder = folders[entries];
    if (!folder) {
        folder = std::make_unique<testing_support::TempFolder>();
        writeJournal(folder->file("entries.dat"), entries);
    }
    return folder->path();
}

bool declareRatio(const std::string& title, const std::string& ours, const std::string& baseline,
                  double target) {
    // Numbered, so that scripts/bench prints the ratios in the order the file declares them.
    static int declared = 0;
    char key[32];
    std::snprintf(key, sizeof key, "ratio.%03d", ++declared);
    benchmark::AddCustomContext(key, title + "|" + ours + "|" + baseline + "|" + std::to_string(target));
    return true;
}

}  // namespace bench_support
