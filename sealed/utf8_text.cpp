#include "sealed/utf8_text.h"

#include <cstdint>
#include <cstring>

namespace sealed {

namespace {

// The length of the well-formed sequence that starts at text[at], or 0 where none does. The ranges of the
// second byte are those of the Unicode standard's table of well-formed byte sequences: they leave out
// the overlong forms, the surrogates and everything past U+10FFFF.
size_t sequenceAt(std::string_view text, size_t at) {
    const auto lead = static_cast<uint8_t>(text[at]);
    if (lead < 0x80) return 1;
    size_t length = 0;
    uint8_t low = 0x80;
    uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (text.size() - at < length) return 0;
    const auto second = static_cast<uint8_t>(text[at + 1]);
    if (second < low || second > high) return 0;
    for (size_t k = 2; k < length; ++k) {
        if ((static_cast<uint8_t>(text[at + k]) & 0xC0) != 0x80) return 0;
    }
    return length;
}

}  // namespace

std::optional<size_t> utf8Characters(std::string_view text) {
    size_t characters = 0;
    for (size_t at = 0; at < text.size(); ++characters) {
        // Every record opened is counted, and most text is ASCII: eight such bytes are eight characters.
        while (text.size() - at >= 8) {
            uint64_t eight = 0;
            std::memcpy(&eight, text.data() + at, 8);
            if ((eight & 0x8080808080808080u) != 0) break;
            at += 8;
            characters += 8;
        }
        if (at == text.size()) break;
        const size_t length = sequenceAt(text, at);
        if (length == 0) return std::nullopt;
        at += length;
    }
    return characters;
}

std::optional<size_t> utf8PrefixBytes(std::string_view text, size_t characters) {
    size_t prefix = text.size();
    size_t counted = 0;
    for (size_t at = 0; at < text.size(); ++counted) {
        if (counted == characters) prefix = at;
        const size_t length = sequenceAt(text, at);
        if (length == 0) return std::nullopt;
        at += length;
    }
    return prefix;
}

}  // namespace sealed
