#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "matcher/literal_prefilter.h"
#include "matcher/text_wildcard.h"
#include "matcher/wildcard_match.h"
#include "store/entry_record.h"

namespace journal {

// The search's test of one entry: its text without the spaces at its ends, upper-cased, matched against
// the pattern as a whole. A text that does not hold the pattern's longest word in any letter case cannot
// match, and the quick test on its raw bytes passes over it without upper-casing it. Each thread of a
// search needs a matcher of its own, since it upper-cases into a buffer it holds.
class EntryMatcher {
public:
    explicit EntryMatcher(const matcher::WildcardPattern& pattern);
    // Whether the entry text, as its record holds it, matches.
    bool matches(std::string_view storedText);

private:
    const matcher::WildcardPattern& pattern_;
    std::optional<matcher::LiteralPrefilter> prefilter_;
    // Room for the longest text: a legacy field's 6000 bytes, grown for the longer UTF-8 text of a sealed
    // record the first time one comes.
    std::vector<char> upper_ = std::vector<char>(store::EntryRecord::kEntryTextWidth);
};

// The same test for an entry of UTF-8 text (the sealed journal): the text without the spaces at its ends,
// in case keys, matched against the pattern as a whole. A text whose bytes do not hold the pattern's ASCII
// word in either case cannot match, and the quick test passes over it without decoding it. One matcher a
// thread.
class TextEntryMatcher {
public:
    explicit TextEntryMatcher(const matcher::TextPattern& pattern);
    bool matches(std::string_view utf8Text);

private:
    const matcher::TextPattern& pattern_;
    std::optional<matcher::LiteralPrefilter> prefilter_;
    std::u32string keys_;
};

}  // namespace journal
