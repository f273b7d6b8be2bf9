#include "matcher/text_wildcard.h"

#include "matcher/text_case.h"

namespace matcher {

namespace {

struct NoCount {
    void add(std::size_t) {}
};

struct Count {
    std::uint64_t& steps;
    void add(std::size_t n) { steps += n; }
};

constexpr std::size_t notFound = static_cast<std::size_t>(-1);

}  // namespace

// The pattern is read in case keys, so "[a-c]" is the list "[A-C]" and a wildcard is one character. A list
// is read as the code page's matcher reads it: it ends at the first "]" after its "[" (or "[!"), a member
// followed by "-" and one more member of the list opens a range, and a range that runs downwards adds
// nothing.
std::optional<TextPattern> compileTextWildcard(std::string_view utf8) {
    std::u32string pattern;
    caseKeysInto(utf8, pattern);
    TextPattern compiled;
    std::size_t segmentStart = 0;
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char32_t c = pattern[i];
        if (c == U'*') {
            compiled.segments_.push_back({segmentStart, compiled.tokens_.size() - segmentStart, 0, {}});
            segmentStart = compiled.tokens_.size();
            compiled.hasStar_ = true;
            while (i < pattern.size() && pattern[i] == U'*') ++i;
            continue;
        }
        TextPattern::Token token{TextPattern::Token::Kind::Literal};
        if (c == U'?') {
            token.kind = TextPattern::Token::Kind::Any;
        } else if (c == U'#') {
            token.kind = TextPattern::Token::Kind::Digit;
        } else if (c == U'[') {
            std::size_t start = i + 1;
            token.kind = TextPattern::Token::Kind::List;
            token.negated = start < pattern.size() && pattern[start] == U'!';
            if (token.negated) ++start;
            const std::size_t close = pattern.find(U']', start);
            if (close == std::u32string::npos) return std::nullopt;
            token.firstRange = compiled.ranges_.size();
            std::size_t k = start;
            while (k < close) {
                if (k + 2 < close && pattern[k + 1] == U'-') {
                    if (pattern[k] <= pattern[k + 2])
                        compiled.ranges_.push_back({pattern[k], pattern[k + 2]});
                    k += 3;
                } else {
                    compiled.ranges_.push_back({pattern[k], pattern[k]});
                    ++k;
                }
            }
            token.ranges = compiled.ranges_.size() - token.firstRange;
            i = close;
        } else {
            token.literal = c;
        }
        compiled.tokens_.push_back(token);
        ++i;
    }
    compiled.segments_.push_back({segmentStart, compiled.tokens_.size() - segmentStart, 0, {}});

    std::string word;
    auto endWord = [&] {
        if (word.size() > compiled.asciiWord_.size()) compiled.asciiWord_ = word;
        word.clear();
    };
    for (TextPattern::Segment& segment : compiled.segments_) {
        std::size_t start = 0;
        std::u32string run;
        for (std::size_t t = 0; t < segment.count; ++t) {
            const TextPattern::Token& token = compiled.tokens_[segment.first + t];
            if (token.kind != TextPattern::Token::Kind::Literal) {
                start = t + 1;
                run.clear();
                endWord();
                continue;
            }
            run += token.literal;
            if (run.size() > segment.run.size()) {
                segment.runStart = start;
                segment.run = run;
            }
            if (asciiOnlyCase(token.literal)) {
                word += static_cast<char>(token.literal);
            } else {
                endWord();
            }
        }
        endWord();
    }
    return compiled;
}

bool TextPattern::matches(std::u32string_view keys) const {
    NoCount counter;
    return matchWith(keys, counter);
}

bool TextPattern::matches(std::u32string_view keys, std::uint64_t& steps) const {
    Count counter{steps};
    return matchWith(keys, counter);
}

bool TextPattern::accepts(const Token& token, char32_t c) const {
    switch (token.kind) {
        case Token::Kind::Literal: return c == token.literal;
        case Token::Kind::Any: return true;
        case Token::Kind::Digit: return c >= U'0' && c <= U'9';
        case Token::Kind::List: break;
    }
    bool member = false;
    for (std::size_t r = token.firstRange; r < token.firstRange + token.ranges && !member; ++r)
        member = ranges_[r].low <= c && c <= ranges_[r].high;
    return member != token.negated;
}

// As in the code page's matcher: every token takes one character, so the segment before the first star
// covers the start of the text and the one after the last star its end; each segment between stars is
// taken at the earliest place where it fits after the one before, which never loses a match and needs no
// going back.
template <class Counter>
bool TextPattern::matchWith(std::u32string_view text, Counter& counter) const {
    const Segment& head = segments_.front();
    if (!hasStar_) return text.size() == head.count && matchesAt(head, text, 0, counter);

    const Segment& tail = segments_.back();
    if (head.count + tail.count > text.size()) return false;
    const std::size_t end = text.size() - tail.count;
    if (!matchesAt(head, text, 0, counter) || !matchesAt(tail, text, end, counter)) return false;

    std::size_t at = head.count;
    for (std::size_t s = 1; s + 1 < segments_.size(); ++s) {
        const Segment& middle = segments_[s];
        if (at + middle.count > end) return false;
        const std::size_t found = find(middle, text, at, end - middle.count, counter);
        if (found == notFound) return false;
        at = found + middle.count;
    }
    return true;
}

template <class Counter>
bool TextPattern::matchesAt(const Segment& segment, std::u32string_view text, std::size_t at,
                            Counter& counter) const {
    for (std::size_t t = 0; t < segment.count; ++t) {
        counter.add(1);
        if (!accepts(tokens_[segment.first + t], text[at + t])) return false;
    }
    return true;
}

// The first position from `from` to `last` where the (non-empty) segment matches, or notFound. Where the
// segment holds plain characters, it can only start where they stand, so those are looked for first.
template <class Counter>
std::size_t TextPattern::find(const Segment& segment, std::u32string_view text, std::size_t from,
                              std::size_t last, Counter& counter) const {
    if (segment.run.empty()) {
        for (std::size_t at = from; at <= last; ++at) {
            if (matchesAt(segment, text, at, counter)) return at;
        }
        return notFound;
    }
    const std::u32string_view within = text.substr(0, last + segment.runStart + segment.run.size());
    for (std::size_t at = from; at <= last;) {
        const std::size_t hit = within.find(segment.run, at + segment.runStart);
        if (hit == std::u32string_view::npos) {
            counter.add(last - at + 1);
            return notFound;
        }
        counter.add(hit - segment.runStart - at + 1);
        at = hit - segment.runStart;
        if (matchesAt(segment, text, at, counter)) return at;
        ++at;
    }
    return notFound;
}

}  // namespace matcher
