// The search over a sealed journal's UTF-8 text: the wildcards and the case rule of the legacy search
// carried over to every script, a wildcard taking one character however many bytes it is, and a damaged
// record matching nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "journal/entry_matcher.h"
#include "journal/journal.h"
#include "matcher/text_case.h"
#include "matcher/text_wildcard.h"
#include "matcher/wildcard_match.h"
#include "store/journal_files.h"
#include "tests/sealed_journal/sealed_journal_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace {

using journal::TextEntry;

struct MatchCase {
    const char* name;
    const char* pattern;  // as the window passes it: "*", the text as typed, "*", or a whole pattern
    const char* text;     // the entry's text as the record holds it
    bool matches;
};

// Each case through the entry's whole test, the quick test on the bytes included: a quick test that ruled
// out a text the pattern matches would show here as a miss.
class TextMatch : public testing::TestWithParam<MatchCase> {};

TEST_P(TextMatch, AsTheSearchTestsAnEntry) {
    const MatchCase& c = GetParam();
    const std::optional<matcher::TextPattern> pattern = matcher::compileTextWildcard(c.pattern);
    ASSERT_TRUE(pattern);
    journal::TextEntryMatcher matcher(*pattern);
    EXPECT_EQ(matcher.matches(c.text), c.matches);
}

INSTANTIATE_TEST_SUITE_P(
    EveryScript, TextMatch,
    testing::Values(MatchCase{"CyrillicInAnyCase", "*РЕКА*", "Мы гуляли: большая река", true},
                    MatchCase{"CyrillicLowerPattern", "*река*", "БОЛЬШАЯ РЕКА", true},
                    MatchCase{"CyrillicIsNotLatin", "*PEKA*", "река", false},
                    MatchCase{"GreekFinalSigma", "*κόσμοσ*", "ΚΌΣΜΟΣ και κόσμος", true},
                    MatchCase{"GreekAccentStays", "*ΚΟΣΜΟΣ*", "κόσμος", false},
                    MatchCase{"SharpSIsOneCharacter", "stra?e", "Straße", true},
                    MatchCase{"SharpSNotTwoCharacters", "stra??e", "Straße", false},
                    MatchCase{"SharpSIsNotSS", "*STRASSE*", "Straße", false},
                    MatchCase{"CapitalSharpS", "*STRAẞE*", "straße", true},
                    MatchCase{"TurkishDottedCapitalI", "*istanbul*", "İstanbul", true},
                    MatchCase{"TurkishDotlessI", "*ISPARTA*", "ısparta", true},
                    MatchCase{"KelvinAndLongS", "*stark*", "ſtarK", true},
                    MatchCase{"EmojiIsOneCharacter", "Picnic ??", "Picnic 🧺🍓", true},
                    MatchCase{"EmojiNotOneByte", "Picnic ?", "Picnic 🧺🍓", false},
                    MatchCase{"EmojiLiteral", "*🍓*", "Picnic 🧺🍓 by the water", true},
                    MatchCase{"RangeOverCodePoints", "*[а-я]*", "123 Ж", true},
                    MatchCase{"NegatedRange", "[!а-я]", "ж", false},
                    MatchCase{"ListOfLetters", "*[éü]t*", "ÉTÉ", true},
                    MatchCase{"DigitIsAsciiOnly", "*#*", "٣ ३", false},
                    MatchCase{"DigitInText", "*#*", "Год 1996", true},
                    MatchCase{"RangeAsTheLegacySearch", "*[a-c]at*", "a BAT flew", true},
                    MatchCase{"DownwardRangeIsEmpty", "[я-а]", "ж", false},
                    MatchCase{"EmptyListMatchesNothing", "*[]*", "всё", false},
                    MatchCase{"NegatedEmptyListTakesOne", "[!]", "ж", true},
                    MatchCase{"HyphenAfterARange", "[а-в-д]", "-", true},
                    MatchCase{"BlanksAtTheEndsTrimmed", "река", "  река  ", true},
                    MatchCase{"LeadingBlankOfThePatternStays", "* река*", "река течёт", false},
                    MatchCase{"LineBreakIsACharacter", "*день?\nночь*", "день.\r\nночь", false},
                    MatchCase{"LineBreakPair", "*день??ночь*", "день\r\nночь", true},
                    MatchCase{"StrayBytesAreOneCharacterEach", "a?b", "a\xC3(b", false},
                    MatchCase{"StrayByteAlone", "a?(b", "a\xC3(b", true}),
    [](const testing::TestParamInfo<MatchCase>& info) { return info.param.name; });

TEST(TextWildcard, AnUnclosedListIsInvalid) {
    EXPECT_FALSE(matcher::compileTextWildcard("*[ж*"));
    EXPECT_FALSE(matcher::compileTextWildcard("*[!*"));
    EXPECT_TRUE(matcher::compileTextWildcard("*]ж*"));
}

// However the stars and the wildcards stand, the work stays within text x pattern.
TEST(TextWildcard, WorkStaysWithinTextTimesPattern) {
    const std::string pattern = "*ж*ж*ж*ж*ж*ж*ж*ж*?ю";
    const std::u32string text(5000, U'Ж');
    const auto compiled = matcher::compileTextWildcard(pattern);
    ASSERT_TRUE(compiled);
    std::uint64_t steps = 0;
    EXPECT_FALSE(compiled->matches(text, steps));
    EXPECT_LE(steps, (text.size() + 1) * (pattern.size() + 1));
}

TEST(TextCase, UpperCaseKeepsEachCharacterOne) {
    struct Case {
        const char* text;
        const char* upper;
    };
    for (const Case& c : {Case{"straße", "STRAßE"}, Case{"istanbul ı i", "ISTANBUL I I"},
                          Case{"λόγος", "ΛΌΓΟΣ"}, Case{"река 🍓", "РЕКА 🍓"}, Case{"a\xC3(b", "A\xC3(B"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(matcher::upperCaseUtf8(c.text), c.upper);
    }
}

class SealedSearch : public testing::Test {
protected:
    void write(const std::vector<TextEntry>& entries) {
        testing_support::writeBytes(folder_.file(store::kSealedName), sealed_testing::journalOf(entries));
    }
    void open() {
        ASSERT_TRUE(journal_.lock(folder_.path()));
        journal_.openSealed(sealed_testing::key());
    }
    void damage(int32_t n) {
        std::string bytes = testing_support::readBytes(folder_.file(store::kSealedName));
        const size_t at = sealed_testing::kHeader + (n - 1) * sealed_testing::kRecord + 100;
        bytes[at] = static_cast<char>(bytes[at] ^ 1);
        testing_support::writeBytes(folder_.file(store::kSealedName), bytes);
    }
    static matcher::TextPattern pattern(const char* text) { return *matcher::compileTextWildcard(text); }

    testing_support::TempFolder folder_;
    journal::Journal journal_;
};

// "*" matches every entry, even an empty one; a damaged record shows nothing and so is passed over,
// forwards and back, and the walk that follows leaves it as it was.
TEST_F(SealedSearch, PassesOverADamagedRecord) {
    write({{"", "", "Река", 3}, {"", "", "ещё река", 3}, {"", "", "", 0}, {"", "", "река", 3}});
    damage(1);
    damage(2);
    open();
    const std::string damaged =
        testing_support::readBytes(folder_.file(store::kSealedName)).substr(0, 4096 + 2 * 24576);
    EXPECT_EQ(journal_.findFirst(pattern("*")), 3);
    EXPECT_EQ(journal_.findFirst(pattern("*РЕКА*")), 4);
    EXPECT_EQ(journal_.findFrom(pattern("*"), 3, -1), 0);
    EXPECT_EQ(journal_.findFrom(pattern("*река*"), 4, -1), 0);
    journal_.walkShown(0);
    EXPECT_EQ(testing_support::readBytes(folder_.file(store::kSealedName)).substr(0, damaged.size()),
              damaged);
}

// A journal large enough to be searched in parts, each opening its own records on its own thread: the
// earliest match in any case wins, and a damaged record inside a part is passed over.
TEST_F(SealedSearch, FindsTheEarliestInAnyCaseAcrossParts) {
    std::vector<TextEntry> entries(1600,
                                   TextEntry{"Четверг", "", "ничего особенного 🌧", 3});
    entries[1500].text = "İstanbul'da yağmur";
    entries[900].text = "ISTANBUL again";
    entries[700].text = "istanbul";
    write(entries);
    damage(701);
    open();
    for (int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        EXPECT_EQ(journal_.findFirst(pattern("*istanbul*"), threads), 901);
        EXPECT_EQ(journal_.findFirst(pattern("*YAĞMUR*"), threads), 1501);
        EXPECT_EQ(journal_.findFirst(pattern("*🌧*"), threads), 1);
        EXPECT_EQ(journal_.findFirst(pattern("*🌞*"), threads), 0);
    }
    EXPECT_EQ(journal_.findFrom(pattern("*İSTANBUL*"), 901, 1), 1501);
    EXPECT_EQ(journal_.findFrom(pattern("*İSTANBUL*"), 1501, -1), 901);
    EXPECT_EQ(journal_.findFrom(pattern("*İSTANBUL*"), 901, -1), 0);
}

// A pattern of the code page's bytes would compare them with UTF-8 text, and one of UTF-8 with the code
// page's records: each journal refuses the other kind.
TEST_F(SealedSearch, RefusesACodePagePattern) {
    write({{"", "", "river", 3}});
    open();
    const auto codePage = matcher::compileWildcard("*RIVER*");
    EXPECT_THROW(journal_.findFirst(*codePage), std::logic_error);
    EXPECT_THROW(journal_.findFrom(*codePage, 1, -1), std::logic_error);

    testing_support::TempFolder plain;
    journal::Journal legacy;
    ASSERT_TRUE(legacy.lock(plain.path()));
    legacy.open();
    EXPECT_THROW(legacy.findFirst(pattern("*RIVER*")), std::logic_error);
}

}  // namespace

namespace {

// A journal large enough that the walk opens its records ahead on other threads: the rating is carried
// across the blocks they are read in, only the records that change are written, and a damaged record is
// left as it lies.
TEST_F(SealedSearch, WalksALargeJournalReadAhead) {
    constexpr int32_t kCount = 1600;
    std::vector<TextEntry> entries;
    for (int32_t n = 1; n <= kCount; ++n) {
        // Unrated runs across the edges of the blocks the walk reads ahead (173 records each), every
        // twentieth text with blanks to trim.
        const bool unrated = (n >= 170 && n <= 180) || (n >= 1380 && n <= 1400) || n % 7 == 0;
        entries.push_back(
            {"Пятница", "", n % 20 == 0 ? "  день " : "день", static_cast<int16_t>(unrated ? 0 : 1 + n % 5)});
    }
    write(entries);
    damage(500);
    const std::string before = testing_support::readBytes(folder_.file(store::kSealedName));
    open();
    const journal::LifeGraphWalk walk = journal_.walkShown(0);
    const std::string after = testing_support::readBytes(folder_.file(store::kSealedName));

    // What showing each entry in turn leaves, worked out here one entry at a time.
    journal::ShownRatings shown{};
    int16_t selected = 0;
    for (int32_t n = 1; n <= kCount; ++n) {
        const int16_t own = n == 500 ? 0 : entries[n - 1].rating;
        if (own != 0) selected = own;
        if (n < kCount) ++shown[selected == 0 ? 0 : 6 - selected];
        const size_t at = sealed_testing::kHeader + (n - 1) * sealed_testing::kRecord;
        const std::string record = after.substr(at, sealed_testing::kRecord);
        const std::string old = before.substr(at, sealed_testing::kRecord);
        SCOPED_TRACE(n);
        if (n == 500 || (own != 0 && n % 20 != 0)) {
            EXPECT_EQ(record, old) << "written though nothing changed";
            continue;
        }
        TextEntry read;
        ASSERT_TRUE(journal_.readText(n, read));
        EXPECT_EQ(read, (TextEntry{"Пятница", "", "день", selected}));
    }
    EXPECT_EQ(walk.shown, shown);
    EXPECT_EQ(walk.selected, selected);
}

}  // namespace
