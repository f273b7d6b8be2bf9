#include "matcher/literal_prefilter.h"

#include <atomic>
#include <cstdint>

#include "store/code_page.h"
#include "store/fixed_text.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace matcher {

namespace {

// How often a byte turns up in English prose, roughly, per thousand characters: the small letters by the
// usual letter counts, their capitals a twentieth of that, blanks, line breaks and punctuation, and a
// little for every other byte. Only the order matters, to pick the rarest bytes of a word.
int proseFrequency(unsigned char byte) {
    static constexpr int kSmallLetters[26] = {82, 15, 28, 43, 127, 22, 20, 61, 70, 2,  8, 40, 24,
                                              67, 75, 19, 1,  60,  63, 91, 28, 10, 24, 2, 20, 1};
    if (byte >= 'a' && byte <= 'z') return kSmallLetters[byte - 'a'] * 20;
    if (byte >= 'A' && byte <= 'Z') return kSmallLetters[byte - 'A'];
    switch (byte) {
        case ' ': return 180 * 20;
        case '.':
        case ',': return 10 * 20;
        case '\r':
        case '\n': return 3 * 20;
        default: break;
    }
    if (byte >= '0' && byte <= '9') return 5 * 20;
    return byte < 0x80 ? 20 : 5;
}

int foldsFrequency(unsigned char first, unsigned char second) {
    return proseFrequency(first) + (second == first ? 0 : proseFrequency(second));
}

}  // namespace

LiteralPrefilter::Folds LiteralPrefilter::foldsOf(unsigned char upper) {
    Folds folds;
    for (int byte = 0; byte < 256; ++byte) {
        if (store::upperCaseByte(static_cast<unsigned char>(byte)) != upper) continue;
        if (folds.none) {
            folds.first = folds.second = static_cast<unsigned char>(byte);
            folds.none = false;
        } else {
            folds.second = static_cast<unsigned char>(byte);  // the code page has no third
        }
    }
    return folds;
}

LiteralPrefilter::LiteralPrefilter(std::string_view upperWord) : word_(upperWord) {
    int rarest = -1, next = -1;
    for (std::size_t k = 0; k < word_.size(); ++k) {
        const Folds folds = foldsOf(static_cast<unsigned char>(word_[k]));
        if (folds.none) {
            never_ = true;
            return;
        }
        const int frequency = foldsFrequency(folds.first, folds.second);
        if (rarest < 0 || frequency < rarest) {
            next = rarest;
            otherAt_ = rareAt_;
            other_ = rare_;
            rarest = frequency;
            rareAt_ = k;
            rare_ = folds;
        } else if (next < 0 || frequency < next) {
            next = frequency;
            otherAt_ = k;
            other_ = folds;
        }
    }
    if (next < 0) {
        otherAt_ = rareAt_;
        other_ = rare_;
    }
}

std::optional<LiteralPrefilter> LiteralPrefilter::forPattern(const WildcardPattern& pattern) {
    const std::string_view word = pattern.longestLiteral();
    if (word.empty()) return std::nullopt;
    return LiteralPrefilter(word);
}

bool LiteralPrefilter::holdsAt(const char* at) const {
    for (std::size_t k = 0; k < word_.size(); ++k) {
        if (store::upperCaseByte(static_cast<unsigned char>(at[k])) != static_cast<unsigned char>(word_[k]))
            return false;
    }
    return true;
}

#if defined(__x86_64__)
namespace {

std::atomic<bool> wideAllowed{true};

bool hasWideVectors() {
    return store::processorHasWideVectors() && wideAllowed.load(std::memory_order_relaxed);
}

// Whether the byte at each of 32 places, with the fold's bits set, is the fold's value.
__attribute__((target("avx2"))) __m256i wideFits(const char* at, __m256i bits, __m256i value) {
    return _mm256_cmpeq_epi8(_mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)), bits),
                             value);
}

}  // namespace

// Thirty-two places at a time, as holdsWord does sixteen, with each byte's two cases tested at once: both
// cases of a letter differ in one bit, and a byte with that bit set is compared once. A third byte that
// happens to fit is only a candidate more, which holdsAt rules out. Returns the first place not looked at.
__attribute__((target("avx2"))) bool LiteralPrefilter::holdsWordWide(const char* data, std::size_t last,
                                                                     std::size_t& at) const {
    const __m256i rareBits = _mm256_set1_epi8(static_cast<char>(rare_.first ^ rare_.second));
    const __m256i rareValue = _mm256_set1_epi8(static_cast<char>(rare_.first | rare_.second));
    const __m256i otherBits = _mm256_set1_epi8(static_cast<char>(other_.first ^ other_.second));
    const __m256i otherValue = _mm256_set1_epi8(static_cast<char>(other_.first | other_.second));
    for (; at + 31 <= last; at += 32) {
        const __m256i both = _mm256_and_si256(wideFits(data + at + rareAt_, rareBits, rareValue),
                                              wideFits(data + at + otherAt_, otherBits, otherValue));
        for (auto mask = static_cast<std::uint32_t>(_mm256_movemask_epi8(both)); mask != 0;
             mask &= mask - 1) {
            if (holdsAt(data + at + static_cast<std::size_t>(__builtin_ctz(mask)))) return true;
        }
    }
    return false;
}
#endif

bool LiteralPrefilter::holdsWord(std::string_view text) const {
    if (never_ || text.size() < word_.size()) return false;
    const char* data = text.data();
    // The places where the word could start: 0 to last.
    const std::size_t last = text.size() - word_.size();
    std::size_t at = 0;
#if defined(__x86_64__)
    if (hasWideVectors() && holdsWordWide(data, last, at)) return true;
    // Sixteen places at a time: the byte at rareAt_ of each place against both its cases, and the same for
    // otherAt_; a place where both fit has its bit set in the mask. Every load ends within the word of the
    // sixteenth place, so within the text. Two such steps share one test, since both masks are mostly 0.
    const __m128i rareFirst = _mm_set1_epi8(static_cast<char>(rare_.first));
    const __m128i rareSecond = _mm_set1_epi8(static_cast<char>(rare_.second));
    const __m128i otherFirst = _mm_set1_epi8(static_cast<char>(other_.first));
    const __m128i otherSecond = _mm_set1_epi8(static_cast<char>(other_.second));
    auto fits = [&](std::size_t from) {
        const __m128i rare = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from + rareAt_));
        const __m128i other = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from + otherAt_));
        return _mm_and_si128(
            _mm_or_si128(_mm_cmpeq_epi8(rare, rareFirst), _mm_cmpeq_epi8(rare, rareSecond)),
            _mm_or_si128(_mm_cmpeq_epi8(other, otherFirst), _mm_cmpeq_epi8(other, otherSecond)));
    };
    auto candidates = [&](std::size_t from, std::uint32_t mask) {
        for (; mask != 0; mask &= mask - 1) {
            if (holdsAt(data + from + static_cast<std::size_t>(__builtin_ctz(mask)))) return true;
        }
        return false;
    };
    for (; at + 31 <= last; at += 32) {
        const __m128i low = fits(at), high = fits(at + 16);
        if (_mm_movemask_epi8(_mm_or_si128(low, high)) == 0) continue;
        const auto mask = static_cast<std::uint32_t>(_mm_movemask_epi8(low)) |
                          static_cast<std::uint32_t>(_mm_movemask_epi8(high)) << 16;
        if (candidates(at, mask)) return true;
    }
    for (; at + 15 <= last; at += 16) {
        if (candidates(at, static_cast<std::uint32_t>(_mm_movemask_epi8(fits(at))))) return true;
    }
#endif
    for (; at <= last; ++at) {
        const auto rare = static_cast<unsigned char>(data[at + rareAt_]);
        if (rare != rare_.first && rare != rare_.second) continue;
        if (holdsAt(data + at)) return true;
    }
    return false;
}

void allowWideVectors(bool allowed) {
#if defined(__x86_64__)
    wideAllowed = allowed;
#else
    (void)allowed;
#endif
}

}  // namespace matcher
