// The day index and the tally: the days read from the stamps, the index kept right by every write, and the
// words and characters counted in parts on a journal large enough to be read so.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "journal/day_index.h"
#include "journal/journal.h"
#include "store/fixed_text.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace {

using journal::dayNumberOf;
using journal::kNoDay;
using testing_support::journalBytes;
using testing_support::recordBytes;
using testing_support::TempFolder;
using testing_support::writeBytes;

TEST(DayNumbers, EveryDayOfFourCenturiesComesBack) {
    int32_t day = dayNumberOf(1600, 1, 1);
    int weekday = 6;  // 1 January 1600 was a Saturday
    for (int year = 1600; year < 2400; ++year) {
        for (int month = 1; month <= 12; ++month) {
            for (int d = 1; d <= 31; ++d) {
                const journal::CivilDate date = journal::civilDateOf(day);
                if (date.month != month) break;
                ASSERT_EQ(date.year, year);
                ASSERT_EQ(date.day, d);
                ASSERT_EQ(dayNumberOf(year, month, d), day);
                ASSERT_EQ(journal::weekdayOfDay(day), weekday);
                ++day;
                weekday = weekday % 7 + 1;
            }
        }
    }
    EXPECT_EQ(dayNumberOf(1970, 1, 1), 0);
}

TEST(DayOfStamp, ReadsTheStampsTheWindowWrites) {
    struct Case {
        const char* name;
        std::string day, date;
        bool utf8;
        int32_t expected;
    };
    const std::vector<Case> cases = {
        {"English, with fill", "Monday              ", "March 04, 1996                     ", false,
         dayNumberOf(1996, 3, 4)},
        {"German in the code page", "Montag", "M\xE4rz 04, 1996", false, dayNumberOf(1996, 3, 4)},
        {"German in UTF-8", "Montag", "M\xC3\xA4rz 04, 1996", true, dayNumberOf(1996, 3, 4)},
        {"UTF-8 read as the code page", "Montag", "M\xC3\xA4rz 04, 1996", false, kNoDay},
        {"a character the code page has not", "Monday", "March\xE2\x80\x83" "04, 1996", true, kNoDay},
        {"not UTF-8", "Monday", "M\xE4rz 04, 1996", true, kNoDay},
        {"blank", "", "", false, kNoDay},
        {"another form", "Monday", "3/4/96", false, kNoDay},
        {"a day the month has not", "Monday", "February 30, 1996", false, kNoDay},
        {"the year 0", "Saturday", "January 01, 0000", false, dayNumberOf(0, 1, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(journal::dayOfStamp(c.day, c.date, c.utf8), c.expected);
    }
}

std::string dated(int day, const std::string& text, int16_t rating) {
    return recordBytes("Monday", "March " + std::string(day < 10 ? "0" : "") + std::to_string(day) + ", 1996",
                       text, rating);
}

store::EntryRecord recordDated(const char* date, int16_t rating) {
    store::EntryRecord record;
    store::putFixedText(record.DayName, "Friday");
    store::putFixedText(record.DateText, date);
    record.Rating = rating;
    return record;
}

// The index as a pass over what the file holds now would build it.
void expectIndexOfFile(journal::Journal& journal) {
    const journal::DayIndex& index = journal.dayIndex();
    ASSERT_EQ(index.size(), journal.entryCount());
    for (int32_t n = 1; n <= journal.entryCount(); ++n) {
        SCOPED_TRACE(n);
        store::EntryRecord record;
        journal.read(n, record);
        EXPECT_EQ(index.dayOf(n), journal::dayOfStamp({record.DayName.data(), record.DayName.size()},
                                                      {record.DateText.data(), record.DateText.size()}, false));
        EXPECT_EQ(index.ratingOf(n), journal::ratingOf(record.Rating));
    }
}

TEST(DayIndex, EveryWriteKeepsItAsTheFileIs) {
    TempFolder folder;
    writeBytes(folder.file("entries.dat"),
               journalBytes({dated(4, "one", 4), recordBytes("", "not a date", "two", 9), dated(6, "three", 0),
                             dated(7, "four", 1)}));
    journal::Journal journal;
    ASSERT_TRUE(journal.lock(folder.path()));
    journal.open();
    const journal::DayIndex& index = journal.dayIndex();
    EXPECT_EQ(index.dayOf(1), dayNumberOf(1996, 3, 4));
    EXPECT_EQ(index.dayOf(2), kNoDay);
    EXPECT_EQ(index.ratingOf(2), 0) << "a rating out of the scale is none";
    expectIndexOfFile(journal);

    journal.store(2, recordDated("March 08, 1996", 5));
    expectIndexOfFile(journal);
    journal.append(recordDated("March 15, 1996", 2));
    expectIndexOfFile(journal);
    journal.remove(1);
    expectIndexOfFile(journal);
    journal.walkShown(0);
    expectIndexOfFile(journal);
    while (journal.entryCount() > 1) journal.remove(journal.entryCount());
    journal.remove(1);
    expectIndexOfFile(journal);
    EXPECT_EQ(journal.dayIndex().dayOf(1), kNoDay) << "the journal's only entry is blank again";
}

TEST(Tally, CountsWordsAndCharactersInParts) {
    // Far more than the entries the passes read on one thread.
    constexpr int32_t kEntries = 2000;
    const std::vector<std::pair<std::string, std::pair<int, int>>> texts = {
        {"Two words", {2, 9}},
        {"  blanks before, a line\r\nbreak, and\ta tab ", {8, 38}},
        {"", {0, 0}},
        {"caf\xE9 \xA0 no-break", {2, 15}},
    };
    std::string bytes;
    int64_t words = 0, characters = 0;
    for (int32_t n = 0; n < kEntries; ++n) {
        const auto& [text, counts] = texts[static_cast<size_t>(n) % texts.size()];
        bytes += dated(1 + n % 28, text, static_cast<int16_t>(n % 6));
        words += counts.first;
        characters += counts.second;
    }
    TempFolder folder;
    writeBytes(folder.file("entries.dat"), bytes);
    journal::Journal journal;
    ASSERT_TRUE(journal.lock(folder.path()));
    journal.open();
    const journal::JournalTally tally = journal.tally();
    EXPECT_EQ(tally.entries, kEntries);
    EXPECT_EQ(tally.words, words);
    EXPECT_EQ(tally.characters, characters);
    // The tally built the index on the way.
    ASSERT_TRUE(journal.dayIndex().built());
    EXPECT_EQ(journal.dayIndex().dayOf(kEntries), dayNumberOf(1996, 3, 1 + (kEntries - 1) % 28));
    EXPECT_EQ(journal.dayIndex().ratingOf(kEntries), (kEntries - 1) % 6);
}

}  // namespace
