// Find All and Tags in the journal room: the line shown with its match marked, the tags of a text, and
// the passes in parts and in slices giving what one pass in turn gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "journal/find_all.h"
#include "journal/journal.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace {

using testing_support::recordBytes;
using testing_support::TempFolder;
using testing_support::writeBytes;

struct OpenJournal {
    TempFolder folder;
    journal::Journal journal;
    explicit OpenJournal(const std::string& bytes) {
        writeBytes(folder.file("entries.dat"), bytes);
        EXPECT_TRUE(journal.lock(folder.path()));
        journal.open();
    }
};

std::vector<journal::FoundEntry> findAll(const journal::Journal& journal, const journal::FindQuery& query,
                                         int threads = 0) {
    std::vector<journal::FoundEntry> found;
    journal.findAll(query, 1, journal.entryCount(), found, threads);
    return found;
}

// The line shown is the one where the match begins, taken from the text as stored (spaces at its start
// kept), and the mark covers the shortest run the search text takes there, up to the line's end.
TEST(FindAll, MarksTheMatchInItsLine) {
    struct Case {
        const char* name;
        std::string text;
        std::string pattern;
        std::string line;
        size_t markAt, markLength;
    };
    const Case cases[] = {
        {"second line", "Sun.\r\nRain at dawn\r\nend", "*RAIN*", "Rain at dawn", 0, 4},
        {"first of two", "no rain, then RAIN", "*RAIN*", "no rain, then RAIN", 3, 4},
        {"spaces before", "   a rainbow", "*RAIN*", "   a rainbow", 5, 4},
        {"question mark", "the ruin", "*R?IN*", "the ruin", 4, 4},
        {"digits", "slept 10 hours", "*##*", "slept 10 hours", 6, 2},
        {"list", "a Bat", "*[BC]AT*", "a Bat", 2, 3},
        {"star inside, shortest", "rain at dawn, dawn", "*RAIN*DAWN*", "rain at dawn, dawn", 0, 12},
        {"star over the line break", "rain\r\nat dawn", "*RAIN*DAWN*", "rain", 0, 4},
        {"lone line feed ends a line", "one\ntwo rain", "*RAIN*", "two rain", 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenJournal open(recordBytes("Monday", "March 04, 1996", "nothing", 4) +
                         recordBytes("Tuesday", "March 05, 1996", c.text, 2));
        const auto pattern = journal::FindPattern::compile(c.pattern);
        ASSERT_TRUE(pattern);
        const auto found = findAll(open.journal, {&*pattern, {}});
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].number, 2);
        EXPECT_EQ(found[0].day, "Tuesday");
        EXPECT_EQ(found[0].date, "March 05, 1996");
        EXPECT_EQ(found[0].rating, 2);
        EXPECT_EQ(found[0].line, c.line);
        EXPECT_EQ(found[0].markAt, c.markAt);
        EXPECT_EQ(found[0].markLength, c.markLength);
        EXPECT_FALSE(found[0].cutBefore || found[0].cutAfter);
    }
}

// A long line is cut around the match, so that a row stays a row; the match is never cut.
TEST(FindAll, CutsALongLineAroundTheMatch) {
    OpenJournal open(recordBytes("", "", std::string(900, 'x') + "rain" + std::string(900, 'y'), 0));
    const auto pattern = journal::FindPattern::compile("*RAIN*");
    ASSERT_TRUE(pattern);
    const auto found = findAll(open.journal, {&*pattern, {}});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0].cutBefore);
    EXPECT_TRUE(found[0].cutAfter);
    EXPECT_LT(found[0].line.size(), 400u);
    EXPECT_EQ(found[0].line.substr(found[0].markAt, found[0].markLength), "rain");
}

TEST(FindAll, RefusesWhatTheSearchWouldRefuse) {
    EXPECT_FALSE(journal::FindPattern::compile("*[AB*"));
    EXPECT_FALSE(journal::FindPattern::compile("RAIN"));
}

TEST(Tags, AreWordsAfterAHash) {
    struct Case {
        const char* text;
        std::vector<std::string> tags;
    };
    const Case cases[] = {
        {"#rain", {"rain"}},
        {"wet #rain, then #Sun_2 and #rain again", {"rain", "Sun_2"}},
        {"#RAIN and #rain are one", {"RAIN"}},
        {"#1 and #42 are numbers, # alone is nothing", {}},
        {"a#b, C# and x##y are no tags", {}},
        {"(#walk) #caf\xE9 #\xC9t\xE9", {"walk", "caf\xE9", "\xC9t\xE9"}},
        {"##double", {}},
        {"#2026goals", {"2026goals"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> tags;
        for (const journal::TagPlace& each : journal::tagsIn(c.text, false)) tags.emplace_back(each.tag);
        EXPECT_EQ(tags, c.tags);
    }
}

// Over UTF-8 a tag is of letters of any script with their accents and vowel signs, digits of any script
// and "_"; punctuation beyond ASCII and emoji end it, and letter case is Unicode's.
TEST(Tags, AreWordsOfAnyScriptInUtf8) {
    struct Case {
        const char* text;
        std::vector<std::string> tags;
    };
    const Case cases[] = {
        {"#слово и #λέξη.", {"слово", "λέξη"}},
        {"#Слово #СЛОВО #слово", {"Слово"}},
        {"#λέξης and #ΛΈΞΗΣ, final sigma or not", {"λέξης"}},
        {"«#слово» #λέξη\u2014more #café\u2026", {"слово", "λέξη", "café"}},
        {"#हिंदी #\u0661\u0662 #x\u0661", {"हिंदी", "x\u0661"}},
        {"#e\u0301t\u00e9 #\U0001F389party #\U0001F389", {"e\u0301t\u00e9"}},
        {"слово#тег and λέξη_#x are no tags", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> tags;
        for (const journal::TagPlace& each : journal::tagsIn(c.text, true)) tags.emplace_back(each.tag);
        EXPECT_EQ(tags, c.tags);
    }
    EXPECT_EQ(journal::tagKey("Caf\xC3\xA9", true), "CAF\xC3\x89");
    EXPECT_EQ(journal::tagKey("сЛово", true), journal::tagKey("СЛОВО", true));
}

// Each tag counted once an entry, in any letter case, spelt as its first entry spells it; the entries of
// a tag are those that hold that very tag, not a longer one.
TEST(Tags, CountedAndFoundByEntry) {
    OpenJournal open(recordBytes("", "", "#Walk in the park, #walk home", 5) +
                     recordBytes("", "", "no tags", 3) + recordBytes("", "", "#walking #rain", 1) +
                     recordBytes("", "", "#WALK", 2));
    EXPECT_EQ(open.journal.countTags(),
              (std::vector<journal::TagCount>{{"rain", 1}, {"Walk", 2}, {"walking", 1}}));
    const auto found = findAll(open.journal, {nullptr, "walk"});
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].number, 1);
    EXPECT_EQ(found[0].line.substr(found[0].markAt, found[0].markLength), "#Walk");
    EXPECT_EQ(found[1].number, 4);
}

// A journal large enough to be read in parts: any number of threads, and any cut into slices, gives the
// entries one pass in turn gives, in their order; so do the tags.
TEST(FindAll, InPartsAndSlicesAsInOnePass) {
    constexpr int32_t kEntries = 5000;
    std::string bytes;
    std::vector<int32_t> expected;
    for (int32_t n = 1; n <= kEntries; ++n) {
        const bool holds = n % 150 == 7 || n == 1 || n == kEntries;
        if (holds) expected.push_back(n);
        bytes += recordBytes("", "", holds ? "a rainbow #sky" : "rain and a brown bow #sky #ground", 2);
    }
    OpenJournal open(bytes);
    const auto pattern = journal::FindPattern::compile("*RAINBOW*");
    ASSERT_TRUE(pattern);
    for (const int threads : {1, 2, 3, 8}) {
        SCOPED_TRACE(threads);
        std::vector<int32_t> numbers;
        for (const journal::FoundEntry& entry : findAll(open.journal, {&*pattern, {}}, threads))
            numbers.push_back(entry.number);
        EXPECT_EQ(numbers, expected);
        EXPECT_EQ(open.journal.countTags(threads),
                  (std::vector<journal::TagCount>{
                      {"ground", kEntries - static_cast<int32_t>(expected.size())}, {"sky", kEntries}}));
    }
    std::vector<journal::FoundEntry> sliced;
    for (int32_t first = 1; first <= kEntries; first += 777)
        open.journal.findAll({&*pattern, {}}, first, first + 776, sliced);
    ASSERT_EQ(sliced.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(sliced[k].number, expected[k]);
}

}  // namespace
