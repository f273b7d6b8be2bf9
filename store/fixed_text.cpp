#include "store/fixed_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace store {
namespace {

// Eight spaces, as one word.
constexpr uint64_t kSpaceWord = 0x2020202020202020ull;

uint64_t wordAt(const char* at) {
    uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

}  // namespace

void putFixedText(std::span<char> field, std::string_view text) {
    const size_t kept = std::min(field.size(), text.size());
    std::copy_n(text.begin(), kept, field.begin());
    std::fill(field.begin() + kept, field.end(), ' ');
}

// A stored text is mostly its fill: an entry of 3,000 characters carries 3,000 spaces behind it, and every
// pass over the journal trims each record. The spaces are passed over four words at a time, then one word,
// and only the last few bytes one by one; a word equals kSpaceWord exactly when all its bytes are spaces,
// whatever the byte order.
std::string_view trimSpaces(std::string_view text) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (end - begin >= 32 && ((wordAt(end - 8) ^ kSpaceWord) | (wordAt(end - 16) ^ kSpaceWord) |
                                 (wordAt(end - 24) ^ kSpaceWord) | (wordAt(end - 32) ^ kSpaceWord)) == 0)
        end -= 32;
    while (end - begin >= 8 && wordAt(end - 8) == kSpaceWord) end -= 8;
    while (end != begin && end[-1] == ' ') --end;
    while (end - begin >= 8 && wordAt(begin) == kSpaceWord) begin += 8;
    while (begin != end && *begin == ' ') ++begin;
    return {begin, static_cast<size_t>(end - begin)};
}

}  // namespace store
