#include "store/code_page.h"

#include <array>

namespace store {
namespace {

using detail::kCodePageHigh;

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

bool codePageHolds(char16_t ch) {
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF)) return true;
    for (char16_t mapped : kCodePageHigh) {
        if (mapped == ch) return true;
    }
    return false;
}

unsigned char encodeCodePageChar(char16_t ch) {
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF)) return static_cast<unsigned char>(ch);
    for (size_t i = 0; i < kCodePageHigh.size(); ++i) {
        if (kCodePageHigh[i] == ch) return static_cast<unsigned char>(0x80 + i);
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
