#include "journal/entry_matcher.h"

#include "matcher/text_case.h"
#include "store/code_page.h"
#include "store/fixed_text.h"

namespace journal {

EntryMatcher::EntryMatcher(const matcher::WildcardPattern& pattern)
    : pattern_(pattern), prefilter_(matcher::LiteralPrefilter::forPattern(pattern)) {}

bool EntryMatcher::matches(std::string_view storedText) {
    const std::string_view text = store::trimSpaces(storedText);
    if (prefilter_ && !prefilter_->holdsWord(text)) return false;
    if (upper_.size() < text.size()) upper_.resize(text.size());
    store::upperCaseInto(text, upper_.data());
    return pattern_.matches({upper_.data(), text.size()});
}

TextEntryMatcher::TextEntryMatcher(const matcher::TextPattern& pattern) : pattern_(pattern) {
    // The code page's quick test looks for the word in ASCII letters of either case, which is all a text
    // can hold it as: the word's characters are such that no other character compares as them, and no
    // byte of a longer UTF-8 character upper-cases, in the code page, to an ASCII byte.
    if (!pattern.asciiWord().empty()) prefilter_.emplace(pattern.asciiWord());
}

bool TextEntryMatcher::matches(std::string_view utf8Text) {
    const std::string_view text = store::trimSpaces(utf8Text);
    if (prefilter_ && !prefilter_->holdsWord(text)) return false;
    matcher::caseKeysInto(text, keys_);
    return pattern_.matches(keys_);
}

}  // namespace journal
