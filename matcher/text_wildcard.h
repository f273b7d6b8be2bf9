#pragma once

// The search's wildcard match over UTF-8 text, for the sealed journal, whose entries may be of any script.
// The rules are those of the code page's matcher (wildcard_match.h), character for character: a "?" takes
// one character, however many bytes it is, and a range of a list runs over the characters' code points.
// Letter case never matters: the pattern and the text are compared in their case keys (text_case.h).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace matcher {

class TextPattern {
public:
    // Whether the pattern matches the whole of a text given as its case keys (caseKeysInto).
    bool matches(std::u32string_view keys) const;
    // The same, adding to steps the characters it looked at, so that a test can check that the work stays
    // within (text length + 1) x (pattern length + 1) whatever the pattern.
    bool matches(std::u32string_view keys, std::uint64_t& steps) const;
    // The longest run of plain characters that are ASCII and that no other character compares as (see
    // asciiOnlyCase), in upper case: every text the pattern matches holds it as bytes in one case or the
    // other, so a quick test on a text's bytes can rule the text out. Empty when there is none.
    const std::string& asciiWord() const { return asciiWord_; }

private:
    friend std::optional<TextPattern> compileTextWildcard(std::string_view utf8);

    struct Range {
        char32_t low, high;
    };
    // One pattern position that takes exactly one character.
    struct Token {
        enum class Kind { Literal, Any, Digit, List } kind;
        char32_t literal = 0;
        bool negated = false;
        std::size_t firstRange = 0, ranges = 0;
    };
    // The tokens between two stars, or an end of the pattern and a star; its longest run of literals,
    // from token runStart on, is what find() looks for first.
    struct Segment {
        std::size_t first = 0, count = 0;
        std::size_t runStart = 0;
        std::u32string run;
    };

    bool accepts(const Token& token, char32_t c) const;
    template <class Counter>
    bool matchWith(std::u32string_view text, Counter& counter) const;
    template <class Counter>
    bool matchesAt(const Segment& segment, std::u32string_view text, std::size_t at, Counter& counter) const;
    template <class Counter>
    std::size_t find(const Segment& segment, std::u32string_view text, std::size_t from, std::size_t last,
                     Counter& counter) const;

    std::vector<Token> tokens_;
    std::vector<Range> ranges_;
    std::vector<Segment> segments_;
    bool hasStar_ = false;
    std::string asciiWord_;
};

// The pattern of a UTF-8 text, or nothing when it is invalid (a "[" with no "]" after it).
std::optional<TextPattern> compileTextWildcard(std::string_view utf8);

}  // namespace matcher
