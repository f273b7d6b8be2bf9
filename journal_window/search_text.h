#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "matcher/text_wildcard.h"
#include "matcher/wildcard_match.h"

namespace journal {
class Journal;
}

namespace journal_window {

// What the Search command makes of the text the user typed.
//
// Letters are upper-cased one character to one character by the code page's own table, the same rule the
// search applies to every entry; blanks at the ends stay. A character that Windows-1252 cannot hold can
// never occur in an entry, so it must never turn into the "?" of the encoder, which the matcher would
// take for "any character". Instead:
//   outside a list   it takes one place that no character fills, so the pattern matches nothing;
//   inside a list    it adds no member, and neither does a range with it at either end; so "[!Ω]"
//                    excludes nothing and takes any one character, and "[Ω]" takes none.
struct SearchText {
    QString shown;        // the search text as the messages show it: upper case, blanks kept
    std::string pattern;  // "*", the search text as Windows-1252 bytes in upper case, "*"
    // Whether the pattern is UTF-8 text for a sealed journal (textSearchFrom) rather than code-page bytes.
    bool text = false;
};

SearchText searchTextFrom(const QString& typed);

// The same for a sealed journal, whose entries are UTF-8 text of any script: every character typed is
// kept, and the matcher compares the pattern and the entries in case keys (matcher/text_case.h), so the
// pattern is the text as typed: "*", its UTF-8 bytes, "*". The messages show it in upper case, each
// character upper-cased on its own ("ß" stays "ß").
SearchText textSearchFrom(const QString& typed);

// The search of the journal open: the code page's for the legacy journal, UTF-8 for a sealed one.
SearchText searchTextFor(const journal::Journal& journal, const QString& typed);

// A search text compiled for its journal, or nothing where its pattern is invalid (a "[" with no "]").
class SearchPattern {
public:
    static std::optional<SearchPattern> compile(const SearchText& search);
    // The first entry of the journal that matches, or 0 (journal::Journal::findFirst).
    int32_t findFirst(const journal::Journal& journal) const;
    // The nearest entry after (step 1) or before (step -1) entry `from` that matches, or 0.
    int32_t findFrom(const journal::Journal& journal, int32_t from, int step) const;

private:
    std::variant<matcher::WildcardPattern, matcher::TextPattern> pattern_;
};

// The message when no entry holds the search text.
QString notFoundText(const SearchText& search);

}  // namespace journal_window
