#include "store/code_page.h"

#include <array>

namespace store {
namespace {

// 0x80 to 0x9F; everything else is the Latin-1 value of the byte.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr std::array<unsigned char, 256> makeUpperTable() {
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

constexpr std::array<unsigned char, 256> kUpper = makeUpperTable();

}  // namespace

char16_t decodeCodePageByte(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) return kHighControls[byte - 0x80];
    return byte;
}

bool codePageHolds(char16_t ch) {
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF)) return true;
    for (char16_t mapped : kHighControls) {
        if (mapped == ch) return true;
    }
    return false;
}

unsigned char encodeCodePageChar(char16_t ch) {
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF)) return static_cast<unsigned char>(ch);
    for (size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == ch) return static_cast<unsigned char>(0x80 + i);
    }
    return '?';
}

unsigned char upperCaseByte(unsigned char byte) { return kUpper[byte]; }

std::string upperCaseBytes(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) c = static_cast<char>(kUpper[static_cast<unsigned char>(c)]);
    return upper;
}

}  // namespace store
