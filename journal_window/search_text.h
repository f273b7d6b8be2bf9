#pragma once

#include <QString>
#include <string>
#include <string_view>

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
};

SearchText searchTextFrom(const QString& typed);

// The message when no entry holds the search text.
QString notFoundText(const SearchText& search);

}  // namespace journal_window
