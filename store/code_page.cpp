#include "store/code_page.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace store {
namespace {

using detail::kCodePageHigh;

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

CodePageChar codePageCharAt(std::u16string_view text, size_t at, LineBreaks lineBreaks) {
    const char16_t ch = text[at];
    const auto isHigh = [](char16_t u) { return u >= 0xD800 && u <= 0xDBFF; };
    const auto isLow = [](char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; };
    if (isHigh(ch) && at + 1 < text.size() && isLow(text[at + 1])) return {2, 1, false, {'?', 0}};
    if (lineBreaks == LineBreaks::Record) {
        switch (ch) {
            case u'\n':
            case 0x2029: return {1, 2, true, {'\r', '\n'}};
            case kLoneLineFeed: return {1, 1, true, {'\n', 0}};
            case kLoneCarriageReturn: return {1, 1, true, {'\r', 0}};
            default: break;
        }
    }
    const unsigned char byte = encodeCodePageChar(ch);
    return {1, 1, byte != '?' || ch == u'?', {static_cast<char>(byte), 0}};
}

std::string encodeCodePage(std::u16string_view text, LineBreaks lineBreaks) {
    // At most two bytes a character; sized once, cut to length at the end.
    std::string bytes(text.size() * (lineBreaks == LineBreaks::Record ? 2 : 1), '\0');
    char* out = bytes.data();
    for (size_t at = 0; at < text.size();) {
        const CodePageChar c = codePageCharAt(text, at, lineBreaks);
        *out++ = c.bytes[0];
        if (c.length == 2) *out++ = c.bytes[1];
        at += c.units;
    }
    bytes.resize(static_cast<size_t>(out - bytes.data()));
    return bytes;
}

void upperCaseInto(std::string_view text, char* out) {
    constexpr uint64_t kHighBits = 0x8080808080808080u;
    const size_t n = text.size();
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        if ((word & kHighBits) == 0) {
            // Each byte is below 0x80, so adding to it carries into no other byte: the high bit of
            // byte + 0x1F is set from "a" (0x61) up, that of byte + 0x05 from the byte after "z" (0x7B) up.
            const uint64_t lowerCase =
                (word + 0x1F1F1F1F1F1F1F1Fu) & ~(word + 0x0505050505050505u) & kHighBits;
            word ^= lowerCase >> 2;  // 0x80 >> 2 is the 0x20 that sets a small letter apart from its capital
            std::memcpy(out + i, &word, 8);
        } else {
            for (size_t k = i; k < i + 8; ++k)
                out[k] = static_cast<char>(upperCaseByte(static_cast<unsigned char>(text[k])));
        }
    }
    for (; i < n; ++i) out[i] = static_cast<char>(upperCaseByte(static_cast<unsigned char>(text[i])));
}

std::string upperCaseBytes(std::string_view text) {
    std::string upper(text.size(), '\0');
    upperCaseInto(text, upper.data());
    return upper;
}

}  // namespace store
