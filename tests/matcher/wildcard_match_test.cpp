/*
 * Checks the wildcard matcher in three ways: against a table of worked patterns, against a
 * reference on random input, and against a limit on the steps a match may take. A pattern goes
 * through compileWildcard, which gives no value for an invalid one, and the compiled pattern is
 * then matched against a whole text. The table runs through the reference too, so the random test
 * leans on an oracle that has been held to the same rows. searchFinds adds the folding, trimming
 * and stars that turn a whole-text match into a search that ignores letter case.
 */
#include "matcher/wildcard_match.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "store/code_page.h"
#include "store/fixed_text.h"
#include "tests/support/wildcard_reference.h"

namespace {

using matcher::compileWildcard;

struct MatchCase {
    const char* name;
    // Bytes, not Unicode characters: \xC9 is one element, and a range runs over unsigned codes. In
    // [\x7F-\x81] signed codes would run from 127 down to -127, a downward range that matches
    // nothing, and the row expecting \x80 to match would fail.
    std::string pattern;
    // A std::string because one row's text is a single NUL byte, which a C string would take for
    // its end.
    std::string text;
    // The answer for a valid pattern. A list that can match nothing, such as [], is still valid
    // and gives false; a pattern that does not compile cannot have a row here.
    bool matches;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in its output
// instead of the raw bytes of the struct.
void PrintTo(const MatchCase& c, std::ostream* out) { *out << c.name; }

class WildcardMatch : public testing::TestWithParam<MatchCase> {};

TEST_P(WildcardMatch, MatchesTheWholeText) {
    const MatchCase& c = GetParam();
    const auto pattern = compileWildcard(c.pattern);
    // ASSERT rather than EXPECT, because the next line dereferences the optional and must not be
    // reached without a value.
    ASSERT_TRUE(pattern.has_value());
    EXPECT_EQ(pattern->matches(c.text), c.matches);
    // The reference must agree on every row, or the differential test below checks nothing.
    EXPECT_EQ(testing_support::referenceWildcardMatch(c.pattern, c.text), c.matches);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Rules, WildcardMatch, testing::Values(
    MatchCase{"QuestionMarkTakesAnyOneCharacter", "A?C", "AXC", true},
    MatchCase{"QuestionMarkNeedsACharacter", "A?", "A", false},
    MatchCase{"QuestionMarkTakesOnlyOne", "A?", "AXY", false},
    MatchCase{"StarTakesTheEmptyRun", "A*B", "AB", true},
    MatchCase{"StarTakesALongRun", "A*B", "AXYZB", true},
    MatchCase{"StarAloneMatchesTheEmptyText", "*", "", true},
    MatchCase{"StarsInARowAreOneStar", "A**B", "AB", true},
    MatchCase{"StarKeepsTheEndsInPlace", "A*B", "AXYZBC", false},
    MatchCase{"EndsMayNotOverlap", "AB*BA", "ABA", false},
    MatchCase{"LaterStarFindsTheLastOccurrence", "*A*B", "XAYAZB", true},
    MatchCase{"MiddleMustComeInOrder", "*B*A*", "AB", false},
    MatchCase{"MiddlesMayNotOverlap", "*AB*BC*", "ABC", false},
    MatchCase{"WholeTextMustMatch", "RAIN", "RAINED", false},
    MatchCase{"EmptyPatternMatchesOnlyTheEmptyText", "", "A", false},
    MatchCase{"NumberSignTakesADigit", "#", "7", true},
    MatchCase{"NumberSignTakesZero", "#", "0", true},
    MatchCase{"NumberSignTakesNine", "#", "9", true},
    MatchCase{"NumberSignRefusesALetter", "#", "A", false},
    MatchCase{"NumberSignRefusesTheCodeAfterNine", "#", ":", false},
    MatchCase{"NumberSignRefusesSuperscriptTwo", "#", "\xB2", false},
    MatchCase{"ListTakesAMember", "[AEIOU]", "E", true},
    MatchCase{"ListRefusesAnOutsider", "[AEIOU]", "B", false},
    MatchCase{"ListTakesOnlyOneCharacter", "[AB]", "AB", false},
    MatchCase{"NegatedListRefusesAMember", "[!AEIOU]", "E", false},
    MatchCase{"NegatedListTakesAnOutsider", "[!AEIOU]", "B", true},
    MatchCase{"NegatedListNeedsACharacter", "X[!A]", "X", false},
    MatchCase{"RangeTakesItsLowEnd", "[A-M]", "A", true},
    MatchCase{"RangeTakesItsHighEnd", "[A-M]", "M", true},
    MatchCase{"RangeRefusesTheNextCode", "[A-M]", "N", false},
    MatchCase{"RangeRefusesTheCodeBefore", "[B-M]", "A", false},
    MatchCase{"RangeOfOneCharacter", "[C-C]", "C", true},
    MatchCase{"RangeAndMembersTogether", "[0-9X]", "X", true},
    MatchCase{"NegatedRange", "[!A-M]", "G", false},
    MatchCase{"QuestionMarkInAListIsItself", "[?]", "?", true},
    MatchCase{"QuestionMarkInAListTakesNothingElse", "[?]", "A", false},
    MatchCase{"StarInAListIsItself", "[*]", "*", true},
    MatchCase{"StarInAListTakesNothingElse", "A[*]", "A", false},
    MatchCase{"NumberSignInAListIsItself", "[#]", "#", true},
    MatchCase{"NumberSignInAListTakesNoDigit", "[#]", "5", false},
    MatchCase{"OpeningBracketInAListIsItself", "[[]", "[", true},
    MatchCase{"HyphenFirstIsItself", "[-A]", "-", true},
    MatchCase{"HyphenFirstJoinsNothing", "[-Z]", "M", false},
    MatchCase{"HyphenLastIsItself", "[A-]", "-", true},
    MatchCase{"HyphenLastJoinsNothing", "[A-]", "B", false},
    MatchCase{"HyphenAfterTheExclamationMarkIsItself", "[!-]", "-", false},
    MatchCase{"HyphenAfterARangeIsItself", "[A-C-E]", "-", true},
    MatchCase{"HyphenAfterARangeJoinsNothing", "[A-C-E]", "D", false},
    MatchCase{"FirstCharacterMayOpenARange", "[--/]", ".", true},
    MatchCase{"ExclamationMarkNotFirstIsItself", "[A!]", "!", true},
    MatchCase{"ExclamationMarkNotFirstNegatesNothing", "[A!]", "B", false},
    MatchCase{"SecondExclamationMarkIsTheMember", "[!!]", "!", false},
    MatchCase{"ExclamationMarkOutsideAListIsItself", "!", "!", true},
    MatchCase{"ClosingBracketOutsideAListIsItself", "A]", "A]", true},
    MatchCase{"EmptyListMatchesNothing", "A[]", "A", false},
    MatchCase{"EmptyListTakesNoBracket", "[]", "]", false},
    MatchCase{"EmptyListSpoilsAStarredPattern", "*[]*", "ANY TEXT", false},
    MatchCase{"BracketFirstInAListClosesIt", "[]]", "]", false},
    MatchCase{"EmptyNegatedListTakesAnyOne", "[!]", "X", true},
    MatchCase{"EmptyNegatedListNeedsACharacter", "[!]", "", false},
    MatchCase{"DownwardRangeMatchesNothing", "[M-A]", "G", false},
    MatchCase{"DownwardRangeTakesNotItsEnds", "[M-A]", "M", false},
    MatchCase{"DownwardRangeLeavesTheOtherMembers", "[M-AX]", "X", true},
    MatchCase{"NegatedDownwardRangeTakesAnyOne", "[!M-A]", "G", true},
    MatchCase{"QuestionMarkTakesALineFeed", "A?B", "A\nB", true},
    MatchCase{"StarRunsOverLineBreaks", "A*B", "A\r\nX\r\nB", true},
    MatchCase{"LineBreakIsItselfInAPattern", "A\r\nB", "A\r\nB", true},
    MatchCase{"NegatedListTakesACarriageReturn", "[!A]", "\r", true},
    MatchCase{"QuestionMarkTakesANulByte", "?", std::string(1, '\0'), true},
    MatchCase{"HighByteMatchesItself", "\xC9T\xC9", "\xC9T\xC9", true},
    MatchCase{"HighByteIsNotItsPlainLetter", "\xC9", "E", false},
    MatchCase{"HighByteInARange", "[\xC0-\xCF]", "\xC9", true},
    MatchCase{"HighByteBeyondTheLetters", "[A-Z]", "\xC9", false},
    MatchCase{"RangeAcrossTheSignBit", "[\x7F-\x81]", "\x80", true},
    MatchCase{"HighRangeRefusesALowByte", "[\x80-\xFF]", "A", false},
    MatchCase{"NegatedListTakesAHighByte", "[!A-Z]", "\xC9", true},
    MatchCase{"QuestionMarkTakesTheLastCode", "?", "\xFF", true},
    MatchCase{"SearchFindsAWordInside", "*RAIN*", "IT RAINED", true},
    MatchCase{"SearchFindsAtTheStart", "*RAIN*", "RAIN AT DAWN", true},
    MatchCase{"SearchGetsPastAFalseStart", "*RAIN*", "A RAT IN THE RAIN", true},
    MatchCase{"SearchWithLeadingBlankMissesTheStart", "* RAIN*", "RAIN AT DAWN", false},
    MatchCase{"SearchWithLeadingBlankFindsLater", "* RAIN*", "NO RAIN", true},
    MatchCase{"SearchForNumberSignFindsADigit", "*#*", "DAY 3 OF RAIN", true},
    MatchCase{"SearchForNumberSignWithoutDigits", "*#*", "NO DIGITS HERE", false},
    MatchCase{"SearchForQuestionMarkNeedsACharacter", "*?*", "", false},
    MatchCase{"SearchForQuestionMarkFindsAnyText", "*?*", ".", true},
    MatchCase{"SearchForAListFindsBat", "*[A-C]AT*", "A BAT FLEW", true},
    MatchCase{"SearchForAListRefusesHat", "*[A-C]AT*", "THAT HAT", false}
), [](const testing::TestParamInfo<MatchCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(WildcardMatch, BracketWithoutCloseIsInvalid) {
    // Each of these has a [ that no later ] closes. In "[][" the first list is closed at once and
    // is a valid empty list, so it is the second [ that spoils the pattern; in "A[B*" the star
    // belongs to the open list.
    for (const char* pattern : {"[", "[A", "[!", "[A-", "A[B*", "*[*", "[]["}) {
        SCOPED_TRACE(pattern);
        EXPECT_FALSE(compileWildcard(pattern).has_value());
        // The reference has to refuse the same patterns, since the random test compares the two on
        // validity before it compares any match.
        EXPECT_FALSE(testing_support::referenceWildcardMatch(pattern, "A").has_value());
    }
    // Only the opening bracket needs a partner: a ] with no list open is an ordinary character.
    EXPECT_TRUE(compileWildcard("]").has_value());
}

// What the search does with what the user typed and an entry's text: both in upper case, the entry's
// spaces at its ends removed, the typed text wrapped in stars.
bool searchFinds(std::string_view typed, std::string_view entryText) {
    // The stars let the typed text sit anywhere in the entry: rain becomes *RAIN*. Wildcards the
    // user types keep their meaning, so [a-c]at becomes *[A-C]AT*.
    std::string wrapped = "*";
    // Folding comes before compiling so that the ends of a range are folded too; [a-c] left in
    // small letters would hold none of the capitals in the folded entry.
    wrapped += store::upperCaseBytes(typed);
    wrapped += '*';
    const auto pattern = compileWildcard(wrapped);
    // An invalid pattern finds nothing, and the && keeps it from being dereferenced. Only the
    // entry is trimmed: blanks in the typed text stay in the pattern and have to be matched.
    return pattern && pattern->matches(store::upperCaseBytes(store::trimSpaces(entryText)));
}

TEST(WildcardMatch, SearchIgnoresLetterCase) {
    EXPECT_TRUE(searchFinds("rain", "It rained"));
    EXPECT_TRUE(searchFinds("Rain", "it RAINED"));
    EXPECT_TRUE(searchFinds("[a-c]at", "a Cat sat"));
    // Folding must reach past ASCII: \xE9 in the typed text and \xC9 in the entry both end up as
    // \xC9.
    EXPECT_TRUE(searchFinds("caf\xE9", "Caf\xC9 au lait"));  // é and É
    EXPECT_FALSE(searchFinds("rain", "sunny"));
    EXPECT_FALSE(searchFinds(" rain", "   rain at dawn"));  // the entry's leading blanks are trimmed first
    EXPECT_TRUE(searchFinds("?", "   x   "));
    // Six blanks trim to an empty text, and *?* needs at least one character. Without the trim the
    // question mark would take a blank and the search would succeed.
    EXPECT_FALSE(searchFinds("?", "      "));
}

// Random short patterns and texts, checked against the std::regex reference: one mix holds every character
// with a meaning, the other only stars, question marks and two letters, which puts many segments side by
// side. The seed is fixed, so a failure comes back on every run.
TEST(WildcardMatch, AgreesWithTheReferenceOnRandomCases) {
    struct Mix {
        std::string patternAlphabet;
        // The first mix leaves ?, # and [ out of its texts, so one of these listed in brackets
        // never meets itself here; the table has rows for that.
        std::string textAlphabet;
        // Lengths are drawn from 0 up to and including the maximum, so empty patterns and empty
        // texts take part.
        int maxPatternLength;
        int maxTextLength;
    } mixes[] = {
        {"AB1-!?*#[]\xC9", "AB1-!*]\xC9", 8, 8},
        {"AB?*", "AB", 10, 12},
    };
    std::mt19937 random(20240611);
    // The alphabet must not be empty, or size() - 1 would wrap round to the largest size_t. Both
    // mixes draw from the one generator, so a change to the first mix also changes the cases of
    // the second.
    auto randomString = [&](const std::string& alphabet, int maxLength) {
        std::string s(std::uniform_int_distribution<int>(0, maxLength)(random), ' ');
        for (char& c : s)
            c = alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
        return s;
    };

    // These counts are per mix: 10000 patterns with five texts each make 50000 cases, and a
    // hundredth of that, the floor used below, is 500.
    constexpr int patterns = 10000, textsPerPattern = 5, cases = patterns * textsPerPattern;
    // Kept across both mixes, because the second alphabet has no bracket and so yields no invalid
    // pattern; a floor for each mix would fail there.
    int invalid = 0;
    for (const Mix& mix : mixes) {
        SCOPED_TRACE(mix.patternAlphabet);
        // Counted afresh for each mix, so that one mix cannot hide that the other gave only
        // matches or only misses.
        int matched = 0, missed = 0;
        for (int p = 0; p < patterns; ++p) {
            const std::string pattern = randomString(mix.patternAlphabet, mix.maxPatternLength);
            // Compiled once and matched against all five texts, so a match that left something
            // behind in the pattern could show up as a disagreement on a later text.
            const auto compiled = compileWildcard(pattern);
            for (int t = 0; t < textsPerPattern; ++t) {
                const std::string text = randomString(mix.textAlphabet, mix.maxTextLength);
                const std::optional<bool> expected = testing_support::referenceWildcardMatch(pattern, text);
                // Past this line either both have a value or neither has, which is why *expected
                // can be read below after a check of compiled alone.
                ASSERT_EQ(compiled.has_value(), expected.has_value()) << "pattern \"" << pattern << "\"";
                if (!compiled) {
                    // Counts cases, not patterns: one invalid pattern adds five.
                    ++invalid;
                    continue;
                }
                ASSERT_EQ(compiled->matches(text), *expected)
                    << "pattern \"" << pattern << "\" text \"" << text << "\"";
                // The conditional yields one of the two counters itself, not a copy, so the
                // increment lands in it.
                ++(*expected ? matched : missed);
            }
        }
        // Guards the generator: a mix that nearly always failed, or always matched, would check little.
        EXPECT_GT(matched, cases / 100);
        EXPECT_GT(missed, cases / 100);
    }
    // More than 500 cases at five for each pattern means that at least 101 invalid patterns were
    // drawn.
    EXPECT_GT(invalid, cases / 100);
}

// A matcher that backtracks over every way to split the text among the stars takes exponential time on
// these; ours must stay within one look at each character per pattern position.
TEST(WildcardMatch, WorkStaysWithinTextTimesPattern) {
    // As long as the fullest entry, whose text field holds 6000 bytes.
    const std::string as(6000, 'A');
    struct Case {
        const char* pattern;
        std::string text;
        bool matches;
    } cases[] = {
        {"*A*A*A*A*A*A*A*A*B", as, false},
        {"*A*A*A*A*A*A*A*A*B*", as, false},
        {"*A*A*A*A*A*A*A*A*", as, true},
        {"*AAAAAAAAB*", as, false},
        {"*?A?A?A?A?B*", as, false},
        {"*B", as, false},
        {"*[A-C]AT*", std::string(6000, 'C'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        const auto pattern = compileWildcard(c.pattern);
        ASSERT_TRUE(pattern.has_value());
        // Declared inside the loop so that each pattern is measured alone.
        std::uint64_t steps = 0;
        EXPECT_EQ(pattern->matches(c.text, steps), c.matches);
        // Counting steps gives the same verdict on a slow or busy machine, which a time limit
        // would not. The pattern counts in written characters, so [A-C] adds five. For *B the
        // limit is 6001 * 3 = 18003 steps, and for the first case, 18 characters long, it is 6001
        // * 19 = 114019.
        EXPECT_LE(steps, (c.text.size() + 1) * (std::string_view(c.pattern).size() + 1));
    }
}

}  // namespace
