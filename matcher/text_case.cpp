#include "matcher/text_case.h"

#include <bitset>
#include <cstdint>

namespace matcher {
namespace {

#include "matcher/case_table.inc"

char32_t mapped(const unsigned char* stage, char32_t c) {
    if (c >= kCaseLimit) return c;
    const int32_t delta = kCaseDeltas[stage[c / kCaseBlock]][c % kCaseBlock];
    return static_cast<char32_t>(static_cast<int32_t>(c) + delta);
}

constexpr char32_t kStrayByte = 0xDC00;

bool continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

char32_t upperCase(char32_t c) { return mapped(kUpperStage, c); }

char32_t caseKey(char32_t c) {
    if (c < 0x80) return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c;
    return mapped(kKeyStage, c);
}

char32_t nextCharacter(std::string_view utf8, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(utf8[at]);
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    // The length and the least value of each form, so that an overlong form, a surrogate or a value past
    // U+10FFFF is taken as stray bytes, as a reader that checks the text would refuse it.
    std::size_t length = 0;
    char32_t c = 0, least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, c = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, c = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, c = lead & 0x07, least = 0x10000;
    }
    if (length == 0 || utf8.size() - at < length) {
        ++at;
        return kStrayByte + lead;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto byte = static_cast<unsigned char>(utf8[at + k]);
        if (!continuation(byte)) {
            ++at;
            return kStrayByte + lead;
        }
        c = (c << 6) | (byte & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++at;
        return kStrayByte + lead;
    }
    at += length;
    return c;
}

void caseKeysInto(std::string_view utf8, std::u32string& keys) {
    keys.clear();
    std::size_t at = 0;
    while (at < utf8.size()) {
        // Prose in a Latin script is mostly ASCII, which needs no table.
        const auto byte = static_cast<unsigned char>(utf8[at]);
        if (byte < 0x80) {
            keys.push_back(byte >= 'a' && byte <= 'z' ? byte - ('a' - 'A') : byte);
            ++at;
            continue;
        }
        keys.push_back(caseKey(nextCharacter(utf8, at)));
    }
}

bool asciiOnlyCase(char32_t key) {
    // The ASCII keys that a character beyond ASCII shares (the Kelvin sign's K, the long s's S, the
    // dotless and the dotted I's I), found once in the table itself.
    static const std::bitset<128> shared = [] {
        std::bitset<128> found;
        for (char32_t c = 0x80; c < kCaseLimit; ++c) {
            const char32_t k = caseKey(c);
            if (k < 0x80) found.set(k);
        }
        return found;
    }();
    return key < 0x80 && !shared[key];
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string upperCaseUtf8(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t at = 0;
    while (at < utf8.size()) {
        const std::size_t start = at;
        const char32_t c = nextCharacter(utf8, at);
        if (c >= kStrayByte + 0x80 && c <= kStrayByte + 0xFF) {
            out += utf8[start];  // a stray byte stays as it was
        } else {
            appendUtf8(out, upperCase(c));
        }
    }
    return out;
}

}  // namespace matcher
