#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "matcher/text_wildcard.h"
#include "matcher/wildcard_match.h"

namespace journal {

// An entry that Find All lists: its number, its stamps and rating as the record holds them (the texts
// trimmed, in the journal's own encoding: Windows-1252 bytes, or UTF-8 for a journal of text), and the
// line of its text where the match begins, with the match's place in that line.
struct FoundEntry {
    int32_t number = 0;
    bool damaged = false;
    std::string day;
    std::string date;
    int16_t rating = 0;
    // The line, cut to a few hundred characters around the match where it is longer (bytes of the code
    // page, characters of UTF-8, never cut within one); `cutBefore` and `cutAfter` say where something
    // was left out.
    std::string line;
    std::size_t markAt = 0;
    std::size_t markLength = 0;
    bool cutBefore = false;
    bool cutAfter = false;
};

// The search's own pattern ("*", the search text, "*", as the search makes it) compiled three ways: whole,
// for the test of an entry, and without its first or both of its stars, for the place of the match. A
// pattern is of the code page (`compile`, bytes matched upper-cased) or of UTF-8 text (`compileText`,
// characters matched in case keys, as the search of a journal of text matches them), and runs only over a
// journal of its kind.
class FindPattern {
public:
    // Nothing where the pattern is invalid, or is not of the search's shape.
    static std::optional<FindPattern> compile(std::string_view searchPattern);
    static std::optional<FindPattern> compileText(std::string_view utf8SearchPattern);

    bool text() const { return text_.has_value(); }
    // The code page's whole pattern; only for a pattern made by `compile`.
    const matcher::WildcardPattern& whole() const { return bytes_->whole; }
    // The whole pattern of UTF-8 text; only for a pattern made by `compileText`.
    const matcher::TextPattern& wholeText() const { return text_->whole; }

    // Where the search text matches first in an upper-cased text that the whole pattern matches: the
    // earliest start, and the shortest run from there, up to `within` bytes (all of them where none that
    // short matches).
    std::size_t startIn(std::string_view upper) const;
    std::size_t lengthAt(std::string_view upper, std::size_t at, std::size_t within) const;
    // The same over a text of UTF-8 given as its case keys (matcher::caseKeysInto), in characters.
    std::size_t startIn(std::u32string_view keys) const;
    std::size_t lengthAt(std::u32string_view keys, std::size_t at, std::size_t within) const;

private:
    template <class Pattern, class Text>
    struct Form {
        Pattern whole, fromStart, exact;
        // A search text of plain characters only, which is found as it is; otherwise the character it
        // begins with where that is a plain one, which every start of a match holds.
        std::optional<Text> plain;
        std::optional<typename Text::value_type> first;
    };
    std::optional<Form<matcher::WildcardPattern, std::string>> bytes_;
    std::optional<Form<matcher::TextPattern, std::u32string>> text_;
};

// What Find All looks for: entries the pattern matches, or entries that hold a tag.
struct FindQuery {
    const FindPattern* pattern = nullptr;
    // A tag without its "#", in any letter case; used where there is no pattern.
    std::string tag;
};

// A "#word" of the texts and the number of entries that hold it. Tags that differ only in letter case
// are one tag, spelt as the first entry that holds it spells it.
struct TagCount {
    std::string tag;  // without the "#"
    int32_t entries = 0;
    bool operator==(const TagCount&) const = default;
};

// The tags of one text, each once: the runs of letters, digits and "_" after a "#" that stands at the
// start or after any other character, holding at least one letter ("#1" is a number, not a tag). In the
// code page the letters are its own; over UTF-8 they are those of every script, with their accents and
// vowel signs, and the digits are those of every script too. Each with its place in the text.
struct TagPlace {
    std::string_view tag;
    std::size_t at = 0;  // of the "#"
};
std::vector<TagPlace> tagsIn(std::string_view text, bool utf8);

// Tags compared as one: the code page's upper case, or over UTF-8 each character's case key, as the search
// compares it (matcher/text_case.h), so that "#Слово" and "#слово" are one tag.
std::string tagKey(std::string_view tag, bool utf8);

}  // namespace journal
