// Find All and Tags over a sealed journal: the entries the Search finds, in any script and any case, the
// match marked and the line cut at characters' edges, a damaged record left out, and tags of any script.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "journal/find_all.h"
#include "journal/journal.h"
#include "matcher/text_wildcard.h"
#include "store/journal_files.h"
#include "tests/sealed_journal/sealed_journal_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace {

using journal::FoundEntry;
using journal::TextEntry;

bool isCharStart(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

size_t characters(std::string_view utf8) {
    size_t count = 0;
    for (char c : utf8) count += isCharStart(c) ? 1 : 0;
    return count;
}

std::string marked(const FoundEntry& entry) { return entry.line.substr(entry.markAt, entry.markLength); }

class SealedFindAll : public testing::Test {
protected:
    void open(const std::vector<TextEntry>& entries, int damaged = 0) {
        std::string bytes = sealed_testing::journalOf(entries);
        // A byte of the record's sealed text flipped: it no longer opens.
        if (damaged > 0)
            bytes[sealed_testing::kHeader + (damaged - 1) * sealed_testing::kRecord + 5000] ^= 0x20;
        testing_support::writeBytes(folder_.file(store::kSealedName), bytes);
        ASSERT_TRUE(journal_.lock(folder_.path()));
        journal_.openSealed(sealed_testing::key());
    }

    std::vector<FoundEntry> find(const journal::FindQuery& query, int mostThreads = 0) const {
        std::vector<FoundEntry> found;
        journal_.findAll(query, 1, journal_.entryCount(), found, mostThreads);
        return found;
    }

    testing_support::TempFolder folder_;
    journal::Journal journal_;
};

const std::vector<TextEntry> kEntries = {
    {"Понедельник", "5 марта 1996", "Мы гуляли у реки.\r\nВечером ДОЖДЬ #прогулка", 5},
    {"Τρίτη", "6 Μαρτίου 1996", "Η θάλασσα ήταν ήρεμη. #Θάλασσα #прогулка", 4},
    {"", "", "дождь снова #прогулка", 1},  // damaged
    {"", "", "Party \U0001F389\U0001F38A time, дождь #θάλασσα_2", 3},
    {"", "", "#ПРОГУЛКА и #θάλασσα_2 #θάλασσα", 2},
};

// What the window's Find All and Search make of a typed text on a journal of text: "*", the text, "*".
TEST_F(SealedFindAll, FindsWhatTheSearchFindsAndMarksItAtCharacterEdges) {
    open(kEntries, 3);
    struct Case {
        const char* typed;
        std::vector<int32_t> numbers;
        std::vector<std::string> marks;
    };
    const Case cases[] = {
        {"дождь", {1, 4}, {"ДОЖДЬ", "дождь"}},
        {"ДоЖдЬ", {1, 4}, {"ДОЖДЬ", "дождь"}},
        // Σ, σ and the final ς compare as one, and so do ά and Ά.
        {"ΘΆΛΑΣΣΑ", {2, 4, 5}, {"θάλασσα", "θάλασσα", "θάλασσα"}},
        // A "?" is one character: two bytes of Cyrillic, four of an emoji.
        {"р?ки", {1}, {"реки"}},
        {"Party ?\U0001F38A", {4}, {"Party \U0001F389\U0001F38A"}},
        {"\U0001F389? time", {4}, {"\U0001F389\U0001F38A time"}},
        {"[а-я]ождь", {1, 4}, {"ДОЖДЬ", "дождь"}},
        // A match that runs on over the line break is marked to the end of its line.
        {"реки*дождь", {1}, {"реки."}},
        {"шторм", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::string pattern = std::string("*") + c.typed + "*";
        const auto compiled = journal::FindPattern::compileText(pattern);
        ASSERT_TRUE(compiled);
        for (int threads : {1, 0}) {
            const std::vector<FoundEntry> found = find({&*compiled, {}}, threads);
            std::vector<int32_t> numbers;
            std::vector<std::string> marks;
            for (const FoundEntry& entry : found) {
                numbers.push_back(entry.number);
                marks.push_back(marked(entry));
            }
            EXPECT_EQ(numbers, c.numbers);
            EXPECT_EQ(marks, c.marks);
        }
        // The Search's own first find over the same journal.
        const auto search = matcher::compileTextWildcard(pattern);
        ASSERT_TRUE(search);
        EXPECT_EQ(journal_.findFirst(*search), c.numbers.empty() ? 0 : c.numbers.front());
    }
    const auto rain = journal::FindPattern::compileText("*дождь*");
    const std::vector<FoundEntry> found = find({&*rain, {}});
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found[0].day, "Понедельник");
    EXPECT_EQ(found[0].date, "5 марта 1996");
    EXPECT_EQ(found[0].rating, 5);
    // A pattern of the code page would match the text byte by byte: it is refused.
    const auto bytes = journal::FindPattern::compile("*RIVER*");
    EXPECT_THROW(find({&*bytes, {}}), std::logic_error);
}

TEST_F(SealedFindAll, ALongLineIsCutInCharactersAroundTheMatch) {
    std::string longText;
    while (longText.size() < 3000) longText += "Река течёт ";
    longText += "river";
    while (longText.size() < 6000) longText += " течёт";
    open({{"", "", longText, 0}});
    const auto pattern = journal::FindPattern::compileText("*RIVER*");
    const std::vector<FoundEntry> found = find({&*pattern, {}});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0].cutBefore && found[0].cutAfter);
    EXPECT_EQ(marked(found[0]), "river");
    EXPECT_EQ(characters(std::string_view(found[0].line).substr(0, found[0].markAt)), 60u);
    EXPECT_EQ(characters(found[0].line), 200u);
    const size_t at = longText.find(found[0].line);
    ASSERT_NE(at, std::string::npos);
    EXPECT_TRUE(isCharStart(longText[at]));
    EXPECT_TRUE(isCharStart(longText[at + found[0].line.size()]));
}

TEST_F(SealedFindAll, TagsOfAnyScriptInAnyCaseAndATagFindsOnlyItself) {
    open(kEntries, 3);
    EXPECT_EQ(journal_.countTags(),
              (std::vector<journal::TagCount>{{"Θάλασσα", 2}, {"θάλασσα_2", 2}, {"прогулка", 3}}));
    struct Case {
        const char* tag;
        std::vector<int32_t> numbers;
        std::vector<std::string> marks;
    };
    const Case cases[] = {
        {"ПРОГУЛКА", {1, 2, 5}, {"#прогулка", "#прогулка", "#ПРОГУЛКА"}},
        {"θάλασσα", {2, 5}, {"#Θάλασσα", "#θάλασσα"}},
        {"θάλασσα_2", {4, 5}, {"#θάλασσα_2", "#θάλασσα_2"}},
        {"θάλασσ", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        std::vector<int32_t> numbers;
        std::vector<std::string> marks;
        for (const FoundEntry& entry : find({nullptr, c.tag})) {
            numbers.push_back(entry.number);
            marks.push_back(marked(entry));
        }
        EXPECT_EQ(numbers, c.numbers);
        EXPECT_EQ(marks, c.marks);
    }
}

}  // namespace
