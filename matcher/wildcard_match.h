#pragma once

// The wildcard match of the search. Plain C++ with no Qt, so that the fuzzer links it without the rest of
// the program.

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace matcher {

// A wildcard pattern, compiled once and then matched against many texts. Patterns and texts are byte
// strings, one Windows-1252 character per byte, and characters are compared by their unsigned byte codes.
//
//   ?         any one character
//   *         any run of characters, the empty run included
//   #         any one digit, 0 to 9
//   [list]    any one character of the list
//   [!list]   any one character that is not in the list
//   A-M       inside a list: any character whose code lies between the two, both included
//   other     that character itself; line breaks are characters like any other
//
// Inside a list, ?, *, # and [ stand for themselves. A hyphen joins the characters on either side of it
// into a range only when the list holds a character on each side, so a hyphen at the start or at the end
// of a list stands for itself, and so does one right after a range ("[A-C-E]" is A to C, "-" and "E").
// The first character of a list may open a range: "[--/]" is "-" to "/". An exclamation mark stands for
// itself unless it is the list's first character. Outside a list, "]" stands for itself.
//
// A list ends at the first "]" after its "[" (or after "[!"), so "]" is never a member of a list:
//   "[]"     is an empty list, which matches nothing, so a pattern holding it never matches;
//   "[!]"    excludes nothing, so it matches any one character;
//   "[M-A]"  a range that runs downwards adds no character, so this list is empty and matches nothing;
//   "[" with no "]" after it makes the whole pattern invalid: compileWildcard gives no pattern.
class WildcardPattern {
public:
    // Whether the pattern matches the whole of text.
    bool matches(std::string_view text) const;
    // The same, adding to steps the number of characters it looked at, so that a test can check that the
    // work stays within (text length + 1) x (pattern length + 1) whatever the pattern.
    bool matches(std::string_view text, std::uint64_t& steps) const;
    // The longest run of plain characters in the pattern (the first of equal ones), which every text the
    // pattern matches holds somewhere; empty when the pattern holds none.
    std::string_view longestLiteral() const;

private:
    friend std::optional<WildcardPattern> compileWildcard(std::string_view pattern);

    // One pattern position that takes exactly one character: a literal, ?, # or a list.
    struct Token {
        std::bitset<256> accepts;
        int literal;  // the byte of a literal, which lets the search skip ahead with memchr; -1 otherwise
    };
    // The tokens between two stars (or an end of the pattern and a star): a run of fixed length.
    struct Segment {
        std::size_t first;
        std::size_t count;
        // The longest run of literals in the segment, from token first + runStart on: find() looks for it
        // with memmem, at the speed of a plain search for those bytes, and checks the rest where it is.
        std::size_t runStart = 0;
        std::string run;
    };

    template <class Counter>
    bool matchWith(std::string_view text, Counter& counter) const;
    template <class Counter>
    bool matchesAt(const Segment& segment, std::size_t skip, std::string_view text, std::size_t at,
                   Counter& counter) const;
    template <class Counter>
    std::size_t find(const Segment& segment, std::string_view text, std::size_t from, std::size_t last,
                     Counter& counter) const;

    std::vector<Token> tokens_;
    // Without a star, one segment that must cover the whole text. With stars (a run of stars counts as
    // one), the segment before the first star, those between stars, and the one after the last star.
    std::vector<Segment> segments_;
    bool hasStar_ = false;
};

// The compiled pattern, or nothing when the pattern is invalid (a "[" with no "]" after it).
std::optional<WildcardPattern> compileWildcard(std::string_view pattern);

}  // namespace matcher
