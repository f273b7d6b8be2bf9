#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "matcher/literal_prefilter.h"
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
    std::array<char, store::EntryRecord::kEntryTextWidth> upper_;
};

}  // namespace journal
