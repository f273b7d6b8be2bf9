#pragma once

// A second, independent wildcard matcher that the tests and the fuzzer hold the search's matcher
// against: it turns the pattern into an ECMAScript regular expression and lets std::regex do the
// matching. It is slow, so keep patterns and texts short. Header-only, with no gtest, because the fuzzer
// builds without the test libraries.

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

// GCC 12 warns of uninitialized members inside libstdc++'s regex compiler when it builds with the
// sanitizers (a false alarm in code that is not ours); the warning is silenced for that header alone.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <regex>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace testing_support {

namespace wildcard_reference_detail {

inline std::string hexByte(unsigned char byte) {
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
    return escaped;
}

// Bracket content for the bytes low to high. libstdc++ checks the ends of a range as signed chars and
// refuses one such as \x00-\xFF, so a range across 0x7F/0x80 is given as two.
inline std::string byteRange(unsigned char low, unsigned char high) {
    if (low <= 0x7F && high >= 0x80) return byteRange(low, 0x7F) + byteRange(0x80, high);
    return hexByte(low) + "-" + hexByte(high);
}

inline std::string bracket(bool negated, const std::string& members) {
    std::string regex = negated ? "[^" : "[";
    regex += members;
    regex += ']';
    return regex;
}

inline std::string anyByte() { return bracket(false, byteRange(0x00, 0xFF)); }

// An assertion that always fails: the translation of a list that holds no character.
inline const char* neverMatches() { return "(?!)"; }

}  // namespace wildcard_reference_detail

// The pattern as an ECMAScript regular expression over bytes, or nothing for an invalid pattern.
inline std::optional<std::string> wildcardAsRegex(std::string_view pattern) {
    using namespace wildcard_reference_detail;
    std::string regex;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const auto c = static_cast<unsigned char>(pattern[i]);
        switch (c) {
            case '?': regex += anyByte(); break;
            case '*': regex += anyByte() + "*"; break;
            case '#': regex += "[0-9]"; break;
            case '[': {
                std::size_t k = i + 1;
                const bool negated = k < pattern.size() && pattern[k] == '!';
                if (negated) ++k;
                std::string members;
                for (; k < pattern.size() && pattern[k] != ']'; ++k) {
                    const auto low = static_cast<unsigned char>(pattern[k]);
                    const bool range =
                        k + 2 < pattern.size() && pattern[k + 1] == '-' && pattern[k + 2] != ']';
                    if (!range) {
                        members += hexByte(low);
                        continue;
                    }
                    const auto high = static_cast<unsigned char>(pattern[k + 2]);
                    if (low <= high) members += byteRange(low, high);
                    k += 2;
                }
                if (k == pattern.size()) return std::nullopt;
                if (members.empty()) {
                    regex += negated ? anyByte() : neverMatches();
                } else {
                    regex += bracket(negated, members);
                }
                i = k;
                break;
            }
            default: regex += hexByte(c);
        }
    }
    return regex;
}

// Whether the pattern matches the whole text, or nothing for an invalid pattern.
inline std::optional<bool> referenceWildcardMatch(std::string_view pattern, std::string_view text) {
    const std::optional<std::string> regex = wildcardAsRegex(pattern);
    if (!regex) return std::nullopt;
    auto flags = std::regex::ECMAScript;
#ifdef __GLIBCXX__
    // libstdc++'s default executor backtracks, which takes exponential time on "*A*A*A*B" and recurses
    // once per character; this one of its own keeps a set of states and stays polynomial.
    flags |= std::regex_constants::__polynomial;
#endif
    const std::regex compiled(*regex, flags);
    return std::regex_match(text.begin(), text.end(), compiled);
}

}  // namespace testing_support
