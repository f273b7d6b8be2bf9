#include "store/fixed_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace store {
namespace {

// Eight spaces, as one word.
constexpr uint64_t kSpaceWord = 0x2020202020202020ull;

uint64_t wordAt(const char* at) {
    uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

#if defined(__x86_64__)
// Most of a search's time on a journal of short entries goes into passing over their fill, so where the
// processor has 32-byte vectors the fill is passed over 128 bytes a step. Returns the new end.
__attribute__((target("avx2"))) __m256i wideSpacesAt(const char* at) {
    return _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)), _mm256_set1_epi8(' '));
}

__attribute__((target("avx2"))) const char* skipTrailingSpacesWide(const char* begin, const char* end) {
    while (end - begin >= 128 &&
           _mm256_movemask_epi8(
               _mm256_and_si256(_mm256_and_si256(wideSpacesAt(end - 32), wideSpacesAt(end - 64)),
                                _mm256_and_si256(wideSpacesAt(end - 96), wideSpacesAt(end - 128)))) == -1)
        end -= 128;
    return end;
}

#endif

}  // namespace

bool processorHasWideVectors() {
#if defined(__x86_64__)
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
#else
    return false;
#endif
}

void putFixedText(std::span<char> field, std::string_view text) {
    const size_t kept = std::min(field.size(), text.size());
    std::copy_n(text.begin(), kept, field.begin());
    std::fill(field.begin() + kept, field.end(), ' ');
}

// A stored text is mostly its fill: an entry of 3,000 characters carries 3,000 spaces behind it, and every
// pass over the journal trims each record. The spaces are passed over many bytes at a time, then a word
// at a time, and only the last few bytes one by one; a word equals kSpaceWord exactly when all its bytes
// are spaces, whatever the byte order.
std::string_view trimSpaces(std::string_view text) {
    const char* begin = text.data();
    const char* end = begin + text.size();
#if defined(__x86_64__)
    if (processorHasWideVectors()) end = skipTrailingSpacesWide(begin, end);
    // Otherwise 64 bytes a step, as every x86-64 processor can.
    const __m128i spaces = _mm_set1_epi8(' ');
    auto spacesAt = [&spaces](const char* at) {
        return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), spaces);
    };
    while (end - begin >= 64 &&
           _mm_movemask_epi8(_mm_and_si128(_mm_and_si128(spacesAt(end - 16), spacesAt(end - 32)),
                                           _mm_and_si128(spacesAt(end - 48), spacesAt(end - 64)))) == 0xFFFF)
        end -= 64;
#endif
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
