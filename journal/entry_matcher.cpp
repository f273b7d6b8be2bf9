#include "journal/entry_matcher.h"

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

}  // namespace journal
