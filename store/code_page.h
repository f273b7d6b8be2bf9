#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace store {

// The stored files keep text one byte per character in Windows-1252. These tables turn each byte into one
// UTF-16 code unit and back. The five bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D)
// map to the C1 control characters of the same value, so every byte 0 to 255 comes back as it went in.
//
// The table is our own, not Qt's codec: Qt 6.4 built with ICU does round-trip those five bytes as well,
// but the store and the export tool know no Qt, Qt has the named codecs only where it was built with
// ICU, and the window decodes every byte of every entry it shows, which a lookup here does inline.

namespace detail {
// 0x80 to 0x9F; every other byte is the Latin-1 character of the same value.
inline constexpr std::array<char16_t, 32> kCodePageHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr std::array<unsigned char, 256> makeUpperCaseTable() {
    std::array<unsigned char, 256> table{};
    for (int b = 0; b < 256; ++b) table[b] = static_cast<unsigned char>(b);
    for (int b = 'a'; b <= 'z'; ++b) table[b] = static_cast<unsigned char>(b - 0x20);
    for (int b = 0xE0; b <= 0xFE; ++b) {
        if (b != 0xF7) table[b] = static_cast<unsigned char>(b - 0x20);  // 0xF7 is the division sign
    }
    table[0x9A] = 0x8A;  // š Š
    table[0x9C] = 0x8C;  // œ Œ
    table[0x9E] = 0x8E;  // ž Ž
    table[0xFF] = 0x9F;  // ÿ Ÿ
    return table;
}
inline constexpr std::array<unsigned char, 256> kUpperCase = makeUpperCaseTable();
}  // namespace detail

// Inline: it runs for every byte of every entry shown.
inline char16_t decodeCodePageByte(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) return detail::kCodePageHigh[byte - 0x80];
    return byte;
}

// The byte for a UTF-16 code unit, or '?' for a character the code page cannot hold.
unsigned char encodeCodePageChar(char16_t ch);
// Whether the code page holds the character at all.
bool codePageHolds(char16_t ch);
// The same for any character of Unicode; none beyond the first 65536 is held.
inline bool codePageHoldsCharacter(char32_t ch) {
    return ch <= 0xFFFF && codePageHolds(static_cast<char16_t>(ch));
}

// How encodeCodePage writes a line break.
enum class LineBreaks {
    // As any other character: LF as the byte LF. Passwords and search texts.
    AsTyped,
    // A record's text field as the journal window holds it: LF and the paragraph separator U+2029 as
    // CR LF; kLoneLineFeed and kLoneCarriageReturn, which stand in the window for a stored LF or CR that
    // is not part of a CR LF, as that one byte.
    Record,
};
inline constexpr char16_t kLoneLineFeed = 0x2028;        // the line separator
inline constexpr char16_t kLoneCarriageReturn = 0xE00D;  // private use

// One character of a UTF-16 text in the code page.
struct CodePageChar {
    unsigned char units;   // the code units it takes: 1, or 2 for a surrogate pair
    unsigned char length;  // the bytes it becomes: 1, or 2 for a line break written as CR LF
    bool held;             // whether the code page holds it; a character it does not hold becomes "?"
    char bytes[2];
};

// The character that starts at text[at], at < text.size(). A character beyond the first 65536 takes a
// surrogate pair; it is one character the code page cannot hold, so one "?", not two. A lone surrogate
// is a character the code page cannot hold too.
CodePageChar codePageCharAt(std::u16string_view text, size_t at, LineBreaks lineBreaks = LineBreaks::AsTyped);

// The text as code-page bytes: each character as codePageCharAt gives it.
std::string encodeCodePage(std::u16string_view text, LineBreaks lineBreaks = LineBreaks::AsTyped);

// Upper case, one byte to one byte, so a text keeps its length: a-z, the accented small letters, š, œ, ž
// and ÿ. Letters without a capital in the code page (ß, µ) stay as they are.
inline unsigned char upperCaseByte(unsigned char byte) { return detail::kUpperCase[byte]; }
// The text in upper case into `out`, which has room for text.size() bytes. The search runs it on every
// entry it tests, so it does eight bytes at once wherever none of them is beyond ASCII.
void upperCaseInto(std::string_view text, char* out);
std::string upperCaseBytes(std::string_view text);

}  // namespace store
