#pragma once

// The letter case of the search over UTF-8 text (the sealed journal), for every script: one character to
// one character, from a table of the Unicode character database (case_table.inc, made by
// make_case_table.py), so that neither Qt nor the machine's locale decides what matches.

#include <cstddef>
#include <string>
#include <string_view>

namespace matcher {

// The simple upper case of a character, itself where it has none: "ß" stays "ß", "ς" becomes "Σ".
char32_t upperCase(char32_t c);

// What the search compares: the upper case of the character's lower case. It puts together what one
// direction of case alone would leave apart: "İ" (the Turkish capital dotted I) lowers to "i" and so
// compares as "I", like "ı"; "ẞ" as "ß"; the Kelvin sign as "K".
char32_t caseKey(char32_t c);

// Whether `key` is ASCII and no character beyond ASCII compares as it: then a text holds it only as one of
// its two ASCII bytes, and a quick test on the raw bytes may look for it.
bool asciiOnlyCase(char32_t key);

// The next character of a UTF-8 text from byte `at` on, moving `at` past it. A byte that starts no
// well-formed character is taken alone, as U+DC00 plus its value: a value no typed text holds, so that it
// matches only a wildcard, and every byte of a text is looked at once.
char32_t nextCharacter(std::string_view utf8, std::size_t& at);

// The text's characters as the search compares them, into `keys` (replacing what it held).
void caseKeysInto(std::string_view utf8, std::u32string& keys);

// The text in upper case, for the messages that show a search text.
std::string upperCaseUtf8(std::string_view utf8);

// The UTF-8 bytes of one character.
void appendUtf8(std::string& out, char32_t c);

}  // namespace matcher
