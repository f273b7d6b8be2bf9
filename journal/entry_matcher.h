#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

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
    // Room for the longest text: a legacy field's 6000 bytes, grown for the longer UTF-8 text of a sealed
    // record the first time one comes.
    std::vector<char> upper_ = std::vector<char>(store::EntryRecord::kEntryTextWidth);
};

}  // namespace journal
