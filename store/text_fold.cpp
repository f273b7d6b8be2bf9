#include "store/text_fold.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace store {
namespace {

struct CombiningRange {
    char32_t first;
    char32_t last;
    uint8_t combiningClass;
};
struct CodeRange {
    char32_t first;
    char32_t last;
};
struct Decomposition {
    char32_t from;
    char32_t to[4];
};
struct Composition {
    char32_t first;
    char32_t second;
    char32_t composite;
};
struct Folding {
    char32_t from;
    const char16_t* to;
};

#include "store/text_fold_tables.inc"

// Hangul syllables decompose and compose by a formula rather than a table.
constexpr char32_t kSyllableBase = 0xAC00, kLeadBase = 0x1100, kVowelBase = 0x1161, kTrailBase = 0x11A7;
constexpr char32_t kLeadCount = 19, kVowelCount = 21, kTrailCount = 28;
constexpr char32_t kSyllableCount = kLeadCount * kVowelCount * kTrailCount;

uint8_t combiningClassOf(char32_t ch) {
    const auto* at = std::upper_bound(std::begin(kCombiningClasses), std::end(kCombiningClasses), ch,
                                      [](char32_t c, const CombiningRange& r) { return c < r.first; });
    if (at == std::begin(kCombiningClasses)) return 0;
    --at;
    return ch <= at->last ? at->combiningClass : 0;
}

bool isMark(char32_t ch) {
    const auto* at = std::upper_bound(std::begin(kMarks), std::end(kMarks), ch,
                                      [](char32_t c, const CodeRange& r) { return c < r.first; });
    return at != std::begin(kMarks) && ch <= (at - 1)->last;
}

void appendDecomposed(char32_t ch, std::u32string& out) {
    if (ch >= kSyllableBase && ch < kSyllableBase + kSyllableCount) {
        const char32_t index = ch - kSyllableBase;
        out += kLeadBase + index / (kVowelCount * kTrailCount);
        out += kVowelBase + (index % (kVowelCount * kTrailCount)) / kTrailCount;
        if (index % kTrailCount != 0) out += kTrailBase + index % kTrailCount;
        return;
    }
    const auto* at = std::lower_bound(std::begin(kCanonical), std::end(kCanonical), ch,
                                      [](const Decomposition& d, char32_t c) { return d.from < c; });
    if (at == std::end(kCanonical) || at->from != ch) {
        out += ch;
        return;
    }
    for (char32_t part : at->to) {
        if (part == 0) break;
        out += part;
    }
}

// The primary composite of the two, or 0.
char32_t composite(char32_t first, char32_t second) {
    if (first >= kLeadBase && first < kLeadBase + kLeadCount && second >= kVowelBase &&
        second < kVowelBase + kVowelCount)
        return kSyllableBase + ((first - kLeadBase) * kVowelCount + (second - kVowelBase)) * kTrailCount;
    if (first >= kSyllableBase && first < kSyllableBase + kSyllableCount &&
        (first - kSyllableBase) % kTrailCount == 0 && second > kTrailBase &&
        second < kTrailBase + kTrailCount)
        return first + (second - kTrailBase);
    const auto* at =
        std::lower_bound(std::begin(kCompositions), std::end(kCompositions), Composition{first, second, 0},
                         [](const Composition& a, const Composition& b) {
                             return a.first != b.first ? a.first < b.first : a.second < b.second;
                         });
    if (at == std::end(kCompositions) || at->first != first || at->second != second) return 0;
    return at->composite;
}

}  // namespace

std::u32string composedText(std::u32string_view text) {
    // Decomposed in full, the marks after each starter in their canonical order.
    std::u32string decomposed;
    decomposed.reserve(text.size());
    for (char32_t ch : text) appendDecomposed(ch, decomposed);
    for (size_t i = 0; i < decomposed.size();) {
        if (combiningClassOf(decomposed[i]) == 0) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < decomposed.size() && combiningClassOf(decomposed[end]) != 0) ++end;
        std::stable_sort(decomposed.begin() + static_cast<std::ptrdiff_t>(i),
                         decomposed.begin() + static_cast<std::ptrdiff_t>(end),
                         [](char32_t a, char32_t b) { return combiningClassOf(a) < combiningClassOf(b); });
        i = end;
    }
    // Then each character put together with the last starter before it, where nothing between blocks it.
    std::u32string out;
    out.reserve(decomposed.size());
    size_t starter = 0;
    bool haveStarter = false;
    int lastClass = -1;  // of the last character after the starter; -1 where there is none
    for (char32_t ch : decomposed) {
        const int cls = combiningClassOf(ch);
        if (haveStarter && (lastClass == -1 || (lastClass != 0 && lastClass < cls))) {
            if (const char32_t together = composite(out[starter], ch)) {
                out[starter] = together;
                continue;
            }
        }
        if (cls == 0) {
            starter = out.size();
            haveStarter = true;
            lastClass = -1;
        } else {
            lastClass = cls;
        }
        out += ch;
    }
    return out;
}

void appendFolded(char32_t ch, std::u32string& out) {
    if (isMark(ch)) return;
    const auto* at = std::lower_bound(std::begin(kFoldings), std::end(kFoldings), ch,
                                      [](const Folding& f, char32_t c) { return f.from < c; });
    if (at == std::end(kFoldings) || at->from != ch) {
        out += U'?';
        return;
    }
    for (const char16_t* unit = at->to; *unit != 0; ++unit) out += *unit;
}

}  // namespace store
