#pragma once

// A quick test, on an entry's raw bytes, of whether the entry holds a word of the search at all. The
// search compares the entries in upper case, and upper-casing the whole of every entry costs more than
// reading it; most entries do not hold the word, and this test rules them out without upper-casing
// anything. Plain C++ with no Qt, like the matcher.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "matcher/wildcard_match.h"

namespace matcher {

class LiteralPrefilter {
public:
    // For a non-empty word in the code page's upper case, as a compiled pattern holds it.
    explicit LiteralPrefilter(std::string_view upperWord);

    // The test for the longest word of the pattern, which every text the pattern matches holds; nothing
    // for a pattern without one (only ?, #, * and lists), which must look at every text in full.
    static std::optional<LiteralPrefilter> forPattern(const WildcardPattern& pattern);

    // Whether the text, once upper-cased by the code page's table, holds the word.
    bool holdsWord(std::string_view text) const;

private:
    // The bytes that upper-case to one byte of the word: a letter in both its cases, most other bytes on
    // their own, and none at all for a byte that is nobody's capital (a small letter, é, ÿ): then no text
    // holds the word.
    struct Folds {
        unsigned char first = 0, second = 0;  // the same byte twice when one byte alone upper-cases to it
        bool none = true;
    };
    static Folds foldsOf(unsigned char upper);
    bool holdsAt(const char* at) const;
    bool holdsWordWide(const char* data, std::size_t last, std::size_t& at) const;

    std::string word_;
    // The two places of the word whose bytes are the rarest in prose, looked for together: a place where
    // both fit is rare, and only there is the whole word compared. rareAt_ == otherAt_ for a word of one.
    std::size_t rareAt_ = 0, otherAt_ = 0;
    Folds rare_, other_;
    bool never_ = false;
};

// Whether the quick test may use the processor's 32-byte vectors where it has them, as it does unless told
// otherwise; the tests turn them off to check the 16-byte way as well.
void allowWideVectors(bool allowed);

}  // namespace matcher
