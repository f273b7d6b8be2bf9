#pragma once

// What a character is within a word, for every script: from a table of the Unicode character database
// (word_table.inc, made by make_word_table.py), so that neither Qt nor the machine's locale decides where a
// word of a UTF-8 text ends.

namespace matcher {

enum class WordClass : unsigned char {
    Other = 0,
    Letter = 1,  // a letter of any script
    Mark = 2,    // an accent or vowel sign, part of the letter before it
    Digit = 3,   // a decimal digit of any script
};

WordClass wordClass(char32_t c);

}  // namespace matcher
