#include "matcher/wildcard_match.h"

#include <string.h>

#include <cstring>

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

std::optional<WildcardPattern> compileWildcard(std::string_view pattern) {
    WildcardPattern compiled;
    std::size_t segmentStart = 0;
    std::size_t i = 0;
    while (i < pattern.size()) {
        const auto c = static_cast<unsigned char>(pattern[i]);
        if (c == '*') {
            compiled.segments_.push_back({segmentStart, compiled.tokens_.size() - segmentStart, 0, {}});
            segmentStart = compiled.tokens_.size();
            compiled.hasStar_ = true;
            // A run of stars matches what one star matches; folding it keeps the segments between stars
            // non-empty.
            while (i < pattern.size() && pattern[i] == '*') ++i;
            continue;
        }
        WildcardPattern::Token token{{}, -1};
        if (c == '?') {
            token.accepts.set();
        } else if (c == '#') {
            for (unsigned d = '0'; d <= '9'; ++d) token.accepts.set(d);
        } else if (c == '[') {
            std::size_t start = i + 1;
            const bool negated = start < pattern.size() && pattern[start] == '!';
            if (negated) ++start;
            const std::size_t close = pattern.find(']', start);
            if (close == std::string_view::npos) return std::nullopt;
            const std::string_view list = pattern.substr(start, close - start);
            std::size_t k = 0;
            while (k < list.size()) {
                const auto low = static_cast<unsigned char>(list[k]);
                if (k + 2 < list.size() && list[k + 1] == '-') {
                    // A downward range leaves the loop at once and so adds nothing.
                    const auto high = static_cast<unsigned char>(list[k + 2]);
                    for (unsigned member = low; member <= high; ++member) token.accepts.set(member);
                    k += 3;
                } else {
                    token.accepts.set(low);
                    ++k;
                }
            }
            if (negated) token.accepts.flip();
            i = close;
        } else {
            token.accepts.set(c);
            token.literal = c;
        }
        compiled.tokens_.push_back(token);
        ++i;
    }
    compiled.segments_.push_back({segmentStart, compiled.tokens_.size() - segmentStart, 0, {}});
    for (WildcardPattern::Segment& segment : compiled.segments_) {
        std::size_t start = 0;
        for (std::size_t t = 0; t < segment.count; ++t) {
            const int literal = compiled.tokens_[segment.first + t].literal;
            if (literal < 0) {
                start = t + 1;
                continue;
            }
            if (t + 1 - start > segment.run.size()) {
                segment.runStart = start;
                segment.run.clear();
                for (std::size_t k = start; k <= t; ++k)
                    segment.run += static_cast<char>(compiled.tokens_[segment.first + k].literal);
            }
        }
    }
    return compiled;
}

bool WildcardPattern::matches(std::string_view text) const {
    NoCount counter;
    return matchWith(text, counter);
}

bool WildcardPattern::matches(std::string_view text, std::uint64_t& steps) const {
    Count counter{steps};
    return matchWith(text, counter);
}

std::string_view WildcardPattern::longestLiteral() const {
    std::string_view longest;
    for (const Segment& segment : segments_) {
        if (segment.run.size() > longest.size()) longest = segment.run;
    }
    return longest;
}

// Every token takes exactly one character, so the segment before the first star must cover the start of
// the text and the one after the last star its end, each at a known place. The segments between stars
// only have to occur in order without overlapping, and taking each one at the earliest place where it
// fits never loses a match: it leaves the most text for the segments after it. That needs no going back,
// and each segment is looked for once over the text between the two ends, so the work is at most
// text length x pattern length however many stars the pattern holds.
template <class Counter>
bool WildcardPattern::matchWith(std::string_view text, Counter& counter) const {
    const Segment& head = segments_.front();
    if (!hasStar_) return text.size() == head.count && matchesAt(head, 0, text, 0, counter);

    const Segment& tail = segments_.back();
    if (head.count + tail.count > text.size()) return false;
    const std::size_t end = text.size() - tail.count;
    if (!matchesAt(head, 0, text, 0, counter) || !matchesAt(tail, 0, text, end, counter)) return false;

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

// Whether the segment's tokens from number `skip` on match the text from position `at` + `skip` on; the
// caller has made sure the text is long enough.
template <class Counter>
bool WildcardPattern::matchesAt(const Segment& segment, std::size_t skip, std::string_view text,
                                std::size_t at, Counter& counter) const {
    for (std::size_t t = skip; t < segment.count; ++t) {
        counter.add(1);
        if (!tokens_[segment.first + t].accepts[static_cast<unsigned char>(text[at + t])]) return false;
    }
    return true;
}

// The first position from `from` to `last` where the (non-empty) segment matches, or notFound.
template <class Counter>
std::size_t WildcardPattern::find(const Segment& segment, std::string_view text, std::size_t from,
                                  std::size_t last, Counter& counter) const {
    if (segment.run.size() >= 2) {
        // A segment with a word in it can only start where that word is: a search for a word mostly runs
        // in memmem, however common its first letter is, and whatever wildcards stand around it.
        for (std::size_t at = from; at <= last;) {
            const char* scan = text.data() + at + segment.runStart;
            const void* hit =
                memmem(scan, last - at + segment.run.size(), segment.run.data(), segment.run.size());
            if (hit == nullptr) {
                counter.add(last - at + 1);
                return notFound;
            }
            const auto moved = static_cast<std::size_t>(static_cast<const char*>(hit) - scan);
            counter.add(moved + 1);
            at += moved;
            if (matchesAt(segment, 0, text, at, counter)) return at;
            ++at;
        }
        return notFound;
    }
    const int lead = tokens_[segment.first].literal;
    for (std::size_t at = from; at <= last; ++at) {
        if (lead < 0) {
            if (matchesAt(segment, 0, text, at, counter)) return at;
            continue;
        }
        // A segment that starts with a literal can only start where that byte is: a search for a word
        // mostly runs here, at memchr's speed.
        const char* scan = text.data() + at;
        const void* hit = std::memchr(scan, lead, last - at + 1);
        if (hit == nullptr) {
            counter.add(last - at + 1);
            return notFound;
        }
        at = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
        counter.add(static_cast<std::size_t>(static_cast<const char*>(hit) - scan) + 1);
        if (matchesAt(segment, 1, text, at, counter)) return at;
    }
    return notFound;
}

}  // namespace matcher
