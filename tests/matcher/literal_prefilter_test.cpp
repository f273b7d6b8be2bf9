#include "matcher/literal_prefilter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include "matcher/wildcard_match.h"
#include "store/code_page.h"

namespace {

using matcher::LiteralPrefilter;

// What the quick test must agree with: the word in the upper-cased text.
bool upperTextHolds(std::string_view text, std::string_view word) {
    return store::upperCaseBytes(text).find(word) != std::string::npos;
}

struct HoldCase {
    const char* name;
    std::string word;  // in upper case, as the pattern holds it
    std::string text;
    bool holds;
};

void PrintTo(const HoldCase& c, std::ostream* out) { *out << c.name; }

class PrefilterHolds : public testing::TestWithParam<HoldCase> {};

// Each case both ways: with the 32-byte vectors where the processor has them, and with 16-byte ones.
TEST_P(PrefilterHolds, AgreesWithTheUpperCasedText) {
    const HoldCase& c = GetParam();
    for (const bool wide : {true, false}) {
        matcher::allowWideVectors(wide);
        EXPECT_EQ(LiteralPrefilter(c.word).holdsWord(c.text), c.holds) << (wide ? "wide" : "narrow");
    }
    matcher::allowWideVectors(true);
    EXPECT_EQ(upperTextHolds(c.text, c.word), c.holds);
}

// Texts of more than 32 bytes reach the widest scan; the word's rarest byte in "RAINBOW" is the B. The
// bytes whose two cases differ in more than one bit (Ÿ and ÿ) and those that share a case's bits without
// being a case (¿ and ß against ÿ) are among them.
const std::string kFill(40, 'e');

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, PrefilterHolds, testing::Values(
    HoldCase{"SmallLetters", "RAINBOW", kFill + "rainbow" + kFill, true},
    HoldCase{"MixedCase", "RAINBOW", kFill + "rAiNbOw" + kFill, true},
    HoldCase{"RareByteInCapital", "RAINBOW", kFill + "rainBow" + kFill, true},
    HoldCase{"RareByteWithoutTheWord", "RAINBOW", kFill + "b B bow Bow rainbo" + kFill, false},
    HoldCase{"WordAtTheStart", "RAINBOW", "Rainbow" + kFill, true},
    HoldCase{"WordAtTheEnd", "RAINBOW", kFill + "rainboW", true},
    HoldCase{"WordCutAtTheEnd", "RAINBOW", kFill + "rainbo", false},
    HoldCase{"WordCutAtTheStart", "RAINBOW", "ainbow" + kFill, false},
    HoldCase{"TextIsTheWord", "RAINBOW", "rainbow", true},
    HoldCase{"TextShorterThanTheWord", "RAINBOW", "rain", false},
    HoldCase{"AccentedSmallLetters", "\xC9T\xC9", kFill + "\xE9t\xE9" + kFill, true},
    HoldCase{"AccentedCapitals", "\xC9T\xC9", kFill + "\xC9T\xC9" + kFill, true},
    HoldCase{"DivisionSignIsNoSmallLetter", "\xD7", kFill + "\xF7" + kFill, false},
    HoldCase{"DivisionSignItself", "\xF7", kFill + "\xF7" + kFill, true},
    HoldCase{"SCaronBothCases", "\x8A\x8A", kFill + "\x9A\x8A" + kFill, true},
    HoldCase{"OeBothCases", "\x8C", kFill + "\x9C" + kFill, true},
    HoldCase{"ZCaronBothCases", "\x8E", kFill + "\x9E" + kFill, true},
    HoldCase{"YDiaeresisBothCases", "\x9F\x9F", kFill + "\xFF\x9F" + kFill, true},
    HoldCase{"SharpSHasNoCapital", "\xDF", kFill + "\xDF" + kFill, true},
    HoldCase{"YDiaeresisBitsWithoutTheLetter", "\x9F\x9F", kFill + "\xBF\xDF\xBF\x9F\xDF" + kFill, false},
    HoldCase{"SmallLetterInTheWordNeverHeld", "RAINbOW", kFill + "rainbow" + kFill, false},
    HoldCase{"AccentedSmallLetterInTheWordNeverHeld", "\xE9", kFill + "\xE9\xC9" + kFill, false},
    HoldCase{"OneByteWord", "W", kFill + "w" + kFill, true},
    HoldCase{"LineBreakInTheWord", "A\r\nB", kFill + "a\r\nb" + kFill, true},
    HoldCase{"EmptyText", "A", "", false}
));
// clang-format on

// Random texts over the bytes whose upper case is not themselves and their capitals, with the word planted
// in random letter cases at random places, the edges of the scans' sixteen- and thirty-two-byte steps
// among them; both ways, as above.
TEST(Prefilter, AgreesWithTheUpperCasedTextOnRandomTexts) {
    std::mt19937 random(19960305);
    auto below = [&](std::size_t bound) { return static_cast<std::size_t>(random() % bound); };
    const std::string alphabet =
        std::string("abwABW rR\xE9\xC9\xF7\xD7\x9A\x8A\xFF\x9F\xDF\xBF\x9C\x8C") + '\0';
    for (int round = 0; round < 4000; ++round) {
        std::string word;
        for (std::size_t n = 1 + below(4); word.size() < n;)
            word += static_cast<char>(
                store::upperCaseByte(static_cast<unsigned char>(alphabet[below(alphabet.size())])));
        std::string text;
        for (std::size_t n = below(140); text.size() < n;) text += alphabet[below(alphabet.size())];
        if (below(2) == 0 && !text.empty()) {
            // The word in a random letter case: each byte one of those that upper-case to it.
            std::string planted;
            for (const char c : word) {
                std::string folds;
                for (int b = 0; b < 256; ++b) {
                    if (store::upperCaseByte(static_cast<unsigned char>(b)) == static_cast<unsigned char>(c))
                        folds += static_cast<char>(b);
                }
                planted += folds[below(folds.size())];
            }
            text.replace(below(text.size()), 0, planted);
        }
        SCOPED_TRACE("round " + std::to_string(round));
        const bool holds = upperTextHolds(text, word);
        for (const bool wide : {true, false}) {
            matcher::allowWideVectors(wide);
            EXPECT_EQ(LiteralPrefilter(word).holdsWord(text), holds) << (wide ? "wide" : "narrow");
        }
        matcher::allowWideVectors(true);
    }
}

TEST(Prefilter, TakesThePatternsLongestWord) {
    const auto pattern = matcher::compileWildcard("*A?RAIN#BOW*[XY]RAINBOW*");
    ASSERT_TRUE(pattern.has_value());
    EXPECT_EQ(pattern->longestLiteral(), "RAINBOW");
    EXPECT_TRUE(LiteralPrefilter::forPattern(*pattern).has_value());
    for (const char* withoutWord : {"*", "*?*", "*#[A-C]*", "", "[!A]"}) {
        const auto compiled = matcher::compileWildcard(withoutWord);
        ASSERT_TRUE(compiled.has_value()) << withoutWord;
        EXPECT_FALSE(LiteralPrefilter::forPattern(*compiled).has_value()) << withoutWord;
    }
}

}  // namespace
