// The day index and the tally: the days read from the stamps, the index kept right by every write, and the
// words and characters counted in parts on a journal large enough to be read so.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "journal/day_index.h"
#include "journal/day_stats.h"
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

// The walk covers 1600 to 2399, two full rounds of the 400-year leap cycle. Day numbers rise by
// one without gaps, and at each day both directions of the conversion and the weekday are checked,
// so a wrong leap year such as 1700 would stop it.
TEST(DayNumbers, EveryDayOfFourCenturiesComesBack) {
    int32_t day = dayNumberOf(1600, 1, 1);
    int weekday = 6;  // 1 January 1600 was a Saturday
    for (int year = 1600; year < 2400; ++year) {
        for (int month = 1; month <= 12; ++month) {
            for (int d = 1; d <= 31; ++d) {
                const journal::CivilDate date = journal::civilDateOf(day);
                // A short month ends here. For April 31 the running number already stands for 1
                // May, so the month read back is 5, not 4. The break comes before the increment,
                // so the next month starts on that same number.
                if (date.month != month) break;
                ASSERT_EQ(date.year, year);
                ASSERT_EQ(date.day, d);
                ASSERT_EQ(dayNumberOf(year, month, d), day);
                ASSERT_EQ(journal::weekdayOfDay(day), weekday);
                ++day;
                // Weekdays run from 1 to 7: Saturday's 6 gives 7, and 7 % 7 + 1 gives 1 again.
                weekday = weekday % 7 + 1;
            }
        }
    }
    // The walk would also pass if all the day numbers were shifted alike, so this fixes where they
    // count from.
    EXPECT_EQ(dayNumberOf(1970, 1, 1), 0);
}

TEST(DayOfStamp, ReadsTheStampsTheWindowWrites) {
    struct Case {
        const char* name;
        std::string day, date;
        bool utf8;
        int32_t expected;
    };
    // The same a-umlaut is E4 in the code page and C3 A4 in UTF-8, so the flag decides whether the
    // month is recognised. The wide space is three UTF-8 bytes with no code page character to
    // stand for them. Its literal is split because a hex escape takes in all the hex digits that
    // follow, and would swallow the 04. Year 0 is read as a day like any other.
    const std::vector<Case> cases = {
        {"English, with fill", "Monday              ", "March 04, 1996                     ", false,
         dayNumberOf(1996, 3, 4)},
        {"German in the code page", "Montag", "M\xE4rz 04, 1996", false, dayNumberOf(1996, 3, 4)},
        {"German in UTF-8", "Montag", "M\xC3\xA4rz 04, 1996", true, dayNumberOf(1996, 3, 4)},
        {"UTF-8 read as the code page", "Montag", "M\xC3\xA4rz 04, 1996", false, kNoDay},
        {"a character the code page has not", "Monday",
         "March\xE2\x80\x83"
         "04, 1996",
         true, kNoDay},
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
    // The day is padded to two digits, 4 becoming "March 04, 1996". The weekday stays Monday
    // whatever the date, as the tests take the expected day from the date text alone.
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
    // A failed ASSERT leaves only this helper, not the test that called it. It keeps the loop from
    // asking an index of another size for entries it may not hold.
    ASSERT_EQ(index.size(), journal.entryCount());
    for (int32_t n = 1; n <= journal.entryCount(); ++n) {
        SCOPED_TRACE(n);
        store::EntryRecord record;
        journal.read(n, record);
        // The fields are passed at their full width, fill included, and read in the code page.
        EXPECT_EQ(index.dayOf(n),
                  journal::dayOfStamp({record.DayName.data(), record.DayName.size()},
                                      {record.DateText.data(), record.DateText.size()}, false));
        EXPECT_EQ(index.ratingOf(n), journal::ratingOf(record.Rating));
    }
}

TEST(DayIndex, EveryWriteKeepsItAsTheFileIs) {
    TempFolder folder;
    // Entry 2 has both an unreadable date and a rating of 9, so the index has to hold an entry
    // that has neither day nor rating.
    writeBytes(folder.file("entries.dat"),
               journalBytes({dated(4, "one", 4), recordBytes("", "not a date", "two", 9),
                             dated(6, "three", 0), dated(7, "four", 1)}));
    journal::Journal journal;
    // The folder is named only here; open takes no path, so it has to come after the lock.
    ASSERT_TRUE(journal.lock(folder.path()));
    journal.open();
    // The index is asked for before the first write, so the writes below have to keep an existing
    // index right.
    const journal::DayIndex& index = journal.dayIndex();
    EXPECT_EQ(index.dayOf(1), dayNumberOf(1996, 3, 4));
    EXPECT_EQ(index.dayOf(2), kNoDay);
    EXPECT_EQ(index.ratingOf(2), 0) << "a rating out of the scale is none";
    expectIndexOfFile(journal);

    // This turns an entry without a day into a dated one, and its rating from none to 5.
    journal.store(2, recordDated("March 08, 1996", 5));
    expectIndexOfFile(journal);
    journal.append(recordDated("March 15, 1996", 2));
    expectIndexOfFile(journal);
    // Removing the first entry, not the last, means that at least one remaining entry must take
    // another number, and its day and rating must move with it.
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
    // Each text has its words and characters counted by hand. Blanks at the ends count for
    // nothing, and CR LF is one character: the second text has 21 characters before the break, 1
    // for it and 16 after, 38 in all. The no-break space A0 parts words but is still a character,
    // so the last text has 2 words and 15 characters.
    const std::vector<std::pair<std::string, std::pair<int, int>>> texts = {
        {"Two words", {2, 9}},
        {"  blanks before, a line\r\nbreak, and\ta tab ", {8, 38}},
        {"", {0, 0}},
        {"caf\xE9 \xA0 no-break", {2, 15}},
    };
    std::string bytes;
    int64_t words = 0, characters = 0;
    for (int32_t n = 0; n < kEntries; ++n) {
        // The four texts take turns, 500 times each, so the sums come to 6000 words and 31000
        // characters.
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
    // Entries are numbered from 1 and n from 0, so the last one was made with n = 1999: 12 March,
    // rating 1. Checking it shows that the index reaches the end of the file.
    EXPECT_EQ(journal.dayIndex().dayOf(kEntries), dayNumberOf(1996, 3, 1 + (kEntries - 1) % 28));
    EXPECT_EQ(journal.dayIndex().ratingOf(kEntries), (kEntries - 1) % 6);
}

}  // namespace

namespace {

// An index of entries on these days (kNoDay for a date that cannot be read), rated in turn 0 to 5.
journal::DayIndex indexOf(const std::vector<int32_t>& days) {
    journal::DayIndex index;
    // The size is announced first, and the entries are set between start and finish. Entry numbers
    // begin at 1, so days[k] belongs to entry k + 1.
    index.startBuilding(static_cast<int32_t>(days.size()));
    for (size_t k = 0; k < days.size(); ++k)
        index.set(static_cast<int32_t>(k + 1), days[k], static_cast<int16_t>(k % 6));
    index.finishBuilding();
    return index;
}

TEST(DayRuns, LongestAndCurrent) {
    // A fixed day keeps the cases independent of the clock.
    const int32_t today = dayNumberOf(2026, 3, 10);
    struct Case {
        const char* name;
        std::vector<int32_t> days;
        int32_t longest, longestFirst, current, currentFirst;
    };
    // A current run may end today or yesterday; otherwise its length is 0 and its first day
    // kNoDay. Days ahead lengthen the longest run but not the current one: yesterday to the day
    // after tomorrow is 4 against 2. Of two equal runs the later wins, so the one from today - 5
    // is expected, not the one from today - 9.
    const std::vector<Case> cases = {
        {"nothing dated", {kNoDay, kNoDay}, 0, kNoDay, 0, kNoDay},
        {"today alone", {today}, 1, today, 1, today},
        {"up to yesterday still runs", {today - 3, today - 2, today - 1}, 3, today - 3, 3, today - 3},
        {"broken the day before yesterday", {today - 3, today - 2}, 2, today - 3, 0, kNoDay},
        {"two entries a day and out of order count the day once",
         {today, today - 1, today, kNoDay, today - 2, today - 1},
         3,
         today - 2,
         3,
         today - 2},
        {"the latest of equal runs", {today - 9, today - 8, today - 5, today - 4}, 2, today - 5, 0, kNoDay},
        {"days ahead count up to today",
         {today - 1, today, today + 1, today + 2},
         4,
         today - 1,
         2,
         today - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const journal::DayRuns runs = journal::runsOf(indexOf(c.days), today);
        EXPECT_EQ(runs.longest.length, c.longest);
        EXPECT_EQ(runs.longest.first, c.longestFirst);
        EXPECT_EQ(runs.current.length, c.current);
        EXPECT_EQ(runs.current.first, c.currentFirst);
    }
}

TEST(EntriesByMonth, EveryMonthBetweenWithItsMeanRating) {
    // Ratings 0, 1, 2, 3, 4, 5 in turn.
    const journal::DayIndex index =
        indexOf({dayNumberOf(1999, 11, 30), kNoDay, dayNumberOf(2000, 2, 29), dayNumberOf(1999, 11, 1),
                 dayNumberOf(2000, 2, 1), dayNumberOf(2000, 2, 2)});
    const std::vector<journal::MonthCount> months = journal::entriesByMonth(index);
    // The loop below runs over the months returned, so a fifth would read past the end of the
    // expected ones.
    ASSERT_EQ(months.size(), 4u);
    struct Expected {
        int year, month, entries, rated, sum;
    };
    // November 1999 holds the entries rated 0 and 3: two entries, but one rated, with sum 3, as 0
    // means no rating. February 2000 has 2 + 4 + 5 = 11. The undated entry, rated 1, falls in no
    // month, and the empty months between are listed with zeros.
    const Expected expected[] = {
        {1999, 11, 2, 1, 3}, {1999, 12, 0, 0, 0}, {2000, 1, 0, 0, 0}, {2000, 2, 3, 3, 11}};
    for (size_t k = 0; k < months.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(months[k].year, expected[k].year);
        EXPECT_EQ(months[k].month, expected[k].month);
        EXPECT_EQ(months[k].entries, expected[k].entries);
        EXPECT_EQ(months[k].rated, expected[k].rated);
        EXPECT_EQ(months[k].ratingSum, expected[k].sum);
    }
}

}  // namespace

namespace {

// The rule a byte at a time, as a person would count: the counting 64 bytes a step must agree with it at
// every length and wherever a blank, a line break's two halves or a character of several bytes falls
// against the steps' edges.
journal::TextCount countedByHand(std::string_view text, bool utf8) {
    text = store::trimSpaces(text);
    journal::TextCount count;
    // The start of the text counts as a blank, so a word at the very first byte is counted.
    bool blankBefore = true;
    for (size_t i = 0; i < text.size(); ++i) {
        // Where char is signed, A0 would be negative and match none of the comparisons below.
        const auto byte = static_cast<unsigned char>(text[i]);
        // The range 9 to 13 takes in tab, LF, vertical tab, form feed and CR. In UTF-8 the byte A0
        // is only part of a character, so it does not part words there, not even as the no-break
        // space C2 A0.
        const bool blank = byte == ' ' || (byte >= 9 && byte <= 13) || (!utf8 && byte == 0xA0);
        if (blankBefore && !blank) ++count.words;
        blankBefore = blank;
        // Bytes 80 to BF continue a UTF-8 character, so a character is counted once, at its
        // leading byte.
        const bool continues = utf8 && byte >= 0x80 && byte <= 0xBF;
        // Only an LF straight after a CR is left out; a lone CR or LF counts. Within a text, CR CR
        // LF LF makes three characters.
        const bool secondHalf = byte == '\n' && i > 0 && text[i - 1] == '\r';
        if (!continues && !secondHalf) ++count.characters;
    }
    return count;
}

TEST(CountText, AgreesWithTheRuleAtEveryLengthAndEdge) {
    // Pieces that put each kind of byte at every offset against the 64-byte steps as they repeat.
    const std::vector<std::pair<std::string, bool>> pieces = {
        {"word ", false},
        {"a\r\nb", false},
        {"\t\x0B\x0C  x", false},
        {"caf\xE9\xA0", false},
        {"\r\r\n\n", false},
        {"na\xC3\xAFve \xE2\x80\x94 ", true},
        {"\xF0\x9F\x98\x80\r\n", true},
        {"\xC2\xA0nbsp", true},
    };
    for (const auto& [piece, utf8] : pieces) {
        std::string text;
        // The text grows by one byte a round and is compared each time, from 1 to 200 bytes, past
        // three 64-byte edges. It may therefore end between CR and LF or inside a UTF-8 character.
        // The length in the trace is one less than the text's size.
        for (int length = 0; length < 200; ++length) {
            text += piece[static_cast<size_t>(length) % piece.size()];
            SCOPED_TRACE(testing::Message()
                         << "piece " << testing::PrintToString(piece) << ", length " << length);
            const journal::TextCount counted = journal::countText(text, utf8),
                                     expected = countedByHand(text, utf8);
            ASSERT_EQ(counted.words, expected.words);
            ASSERT_EQ(counted.characters, expected.characters);
        }
    }
    // The rule itself, on one text: three words, CR LF once, é one character in UTF-8.
    EXPECT_EQ(journal::countText("Caf\xC3\xA9 au\r\nlait   ", true).words, 3);
    // Seven characters for the first line, one for CR LF and four for the last word; the three
    // trailing spaces are trimmed. These fixed numbers do not rest on countedByHand, which could
    // share a mistake with the code it checks.
    EXPECT_EQ(journal::countText("Caf\xC3\xA9 au\r\nlait   ", true).characters, 12);
}

}  // namespace
