// Find All and Tags: every entry that holds the search text or a tag, with the line where it does, and
// every tag with the entries that hold it. Read many records to a read, in parts at once on a large
// journal, as the search reads.
#include "journal/find_all.h"

#include <algorithm>
#include <exception>
#include <map>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "journal/entry_matcher.h"
#include "journal/journal.h"
#include "matcher/text_case.h"
#include "matcher/text_word.h"
#include "store/code_page.h"
#include "store/fixed_text.h"
#include "store/record_blocks.h"

namespace journal {
namespace {

constexpr int32_t kPerBlock = store::RecordBlockReader::kRecordsPerBlock;
// A range of this many blocks or more is read in parts at once, each part by a thread of its own, as the
// search reads a large journal; below it a thread costs more than it gains.
constexpr int32_t kSplitAt = 4 * kPerBlock;
constexpr int kMostParts = 8;

// The line shown is cut around the match where it is longer than this, so that a row stays a row.
constexpr std::size_t kMostBefore = 60;
constexpr std::size_t kMostLine = 200;

bool isUtf8Continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

bool isDigit(unsigned char byte) { return byte >= '0' && byte <= '9'; }

bool isLetter(unsigned char byte) {
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z')) return true;
    // The code page's letters: Š Œ Ž š œ ž Ÿ and À to ÿ but × and ÷.
    switch (byte) {
        case 0x8A:
        case 0x8C:
        case 0x8E:
        case 0x9A:
        case 0x9C:
        case 0x9E:
        case 0x9F: return true;
        default: return byte >= 0xC0 && byte != 0xD7 && byte != 0xF7;
    }
}

bool isTagByte(unsigned char byte) { return isLetter(byte) || isDigit(byte) || byte == '_'; }

bool isTagCharacter(char32_t c) { return c == U'_' || matcher::wordClass(c) != matcher::WordClass::Other; }

// Over UTF-8: `count` characters back from byte `at`, or forward, never past `floor` or `ceiling`. Each
// step lands on a character's first byte.
std::size_t charactersBack(std::string_view text, std::size_t at, std::size_t count, std::size_t floor) {
    for (; count > 0 && at > floor; --count) {
        --at;
        while (at > floor && isUtf8Continuation(static_cast<unsigned char>(text[at]))) --at;
    }
    return at;
}

std::size_t charactersForward(std::string_view text, std::size_t at, std::size_t count, std::size_t ceiling) {
    for (; count > 0 && at < ceiling; --count) {
        ++at;
        while (at < ceiling && isUtf8Continuation(static_cast<unsigned char>(text[at]))) ++at;
    }
    return at;
}

// A UTF-8 text's case keys, as the search compares it, and the byte where each character begins, with the
// text's length after the last, so that a match found in characters is marked at their edges.
void keysWithPlaces(std::string_view text, std::u32string& keys, std::vector<std::size_t>& places) {
    keys.clear();
    places.clear();
    std::size_t at = 0;
    while (at < text.size()) {
        places.push_back(at);
        keys.push_back(matcher::caseKey(matcher::nextCharacter(text, at)));
    }
    places.push_back(text.size());
}

std::vector<TagPlace> textTagsIn(std::string_view text) {
    std::vector<TagPlace> tags;
    for (std::size_t i = text.find('#'); i != std::string_view::npos; i = text.find('#', i + 1)) {
        // A "#" within a word or after another "#" begins no tag (C#, x##y).
        if (i > 0) {
            std::size_t before = charactersBack(text, i, 1, 0);
            const char32_t c = matcher::nextCharacter(text, before);
            if (before == i && (c == U'#' || isTagCharacter(c))) continue;
        }
        std::size_t end = i + 1;
        bool letter = false;
        while (end < text.size()) {
            std::size_t next = end;
            const char32_t c = matcher::nextCharacter(text, next);
            if (!isTagCharacter(c)) break;
            letter = letter || matcher::wordClass(c) == matcher::WordClass::Letter;
            end = next;
        }
        if (!letter) continue;
        const std::string_view tag = text.substr(i + 1, end - i - 1);
        const std::string key = tagKey(tag, true);
        const bool seen = std::any_of(tags.begin(), tags.end(),
                                      [&](const TagPlace& t) { return tagKey(t.tag, true) == key; });
        if (!seen) tags.push_back({tag, i});
        i = end - 1;
    }
    return tags;
}

using Parts = std::vector<std::pair<int32_t, int32_t>>;

// Parts of `first` to `last` that meet at a block's edge, so that the reads are those of one pass.
Parts partsOf(int32_t first, int32_t last, int mostThreads) {
    const int32_t entries = last - first + 1;
    int parts = 1;
    if (entries >= kSplitAt && mostThreads != 1) {
        const int most =
            mostThreads > 0
                ? mostThreads
                : std::min(kMostParts, static_cast<int>(std::max(2u, std::thread::hardware_concurrency())));
        const int32_t blocks = (entries + kPerBlock - 1) / kPerBlock;
        parts = std::min(most, static_cast<int>(std::max(2, blocks / 2)));
    }
    const int32_t blocks = (entries + kPerBlock - 1) / kPerBlock;
    Parts ranges;
    for (int k = 0; k < parts; ++k) {
        const int32_t from = first + static_cast<int32_t>(int64_t{blocks} * k / parts) * kPerBlock;
        const int32_t to =
            k + 1 == parts ? last
                           : first + static_cast<int32_t>(int64_t{blocks} * (k + 1) / parts) * kPerBlock - 1;
        if (from <= to) ranges.emplace_back(from, to);
    }
    return ranges;
}

// Runs work(k, first, last) for each part, the first on this thread and the others on threads of their
// own (in turn here where no thread is to be had). A failure of a part is thrown once all have ended:
// the earliest part's, as a pass in turn would have met it first.
template <class Work>
void inParts(const Parts& ranges, Work&& work) {
    std::vector<std::exception_ptr> failures(ranges.size());
    auto run = [&](std::size_t k) {
        try {
            work(k, ranges[k].first, ranges[k].second);
        } catch (...) {
            failures[k] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    std::size_t started = 1;
    try {
        for (; started < ranges.size(); ++started) threads.emplace_back(run, started);
    } catch (const std::system_error&) {
    }
    if (!ranges.empty()) run(0);
    for (std::size_t k = started; k < ranges.size(); ++k) run(k);
    for (std::thread& thread : threads) thread.join();
    for (const std::exception_ptr& failure : failures) {
        if (failure) std::rethrow_exception(failure);
    }
}

// The line of `text` that holds byte `at`, cut around it where it is long. Over UTF-8 the line is
// measured in characters, not bytes, so that a line of Cyrillic or Greek shows as much as one of Latin
// letters, and every cut falls at a character's start, so that the line decodes.
void putLine(FoundEntry& entry, std::string_view text, std::size_t at, std::size_t length, bool utf8) {
    auto isBreak = [](char c) { return c == '\r' || c == '\n'; };
    std::size_t start = at;
    while (start > 0 && !isBreak(text[start - 1])) --start;
    std::size_t end = at;
    while (end < text.size() && !isBreak(text[end])) ++end;
    if (utf8) {
        const std::size_t from = charactersBack(text, at, kMostBefore, start);
        if (from > start) {
            start = from;
            entry.cutBefore = true;
        }
        const std::size_t to = charactersForward(text, start, kMostLine, end);
        if (to < end) {
            end = std::max(to, std::min(end, at + length));
            entry.cutAfter = true;
        }
        entry.line.assign(text.substr(start, end - start));
        entry.markAt = at - start;
        entry.markLength = std::min(length, end - at);
        return;
    }
    if (at - start > kMostBefore) {
        start = at - kMostBefore;
        entry.cutBefore = true;
    }
    if (end - start > kMostLine) {
        end = std::max(start + kMostLine, std::min(end, at + length));
        entry.cutAfter = true;
    }
    entry.line.assign(text.substr(start, end - start));
    entry.markAt = at - start;
    entry.markLength = std::min(length, end - at);
}

FoundEntry foundFrom(const RecordView& record) {
    FoundEntry entry;
    entry.number = record.number;
    entry.damaged = record.damaged;
    entry.day.assign(store::trimSpaces(record.day));
    entry.date.assign(store::trimSpaces(record.date));
    entry.rating = record.rating;
    return entry;
}

}  // namespace

namespace {

// Outside a list only these four are not the character itself ("]", "!" and "-" are).
constexpr std::string_view kWildcards = "?*#[";

bool ofSearchShape(std::string_view pattern) {
    return pattern.size() >= 2 && pattern.front() == '*' && pattern.back() == '*';
}

// The earliest start in `text` from which `fromStart` matches the rest. Only entries that match come
// here, one in many, so the place is sought by trying each start in turn, and only where the first
// character can stand, so that the match is tried at a few places, not at each.
template <class Form, class Text>
std::size_t earliestStart(const Form& form, Text text) {
    if (form.plain) return std::min(text.find(*form.plain), text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        if (form.first) {
            at = text.find(*form.first, at);
            if (at == Text::npos) return text.size();
        }
        if (form.fromStart.matches(text.substr(at))) return at;
        ++at;
    }
    return at;
}

// From there, the shortest run the search text takes, up to `within`.
template <class Form, class Text>
std::size_t shortestRun(const Form& form, Text text, std::size_t at, std::size_t within) {
    if (form.plain) return std::min(form.plain->size(), within);
    const std::size_t most = std::min(within, text.size() - std::min(at, text.size()));
    for (std::size_t length = 0; length <= most; ++length) {
        if (form.exact.matches(text.substr(at, length))) return length;
    }
    return most;
}

}  // namespace

std::optional<FindPattern> FindPattern::compile(std::string_view searchPattern) {
    if (!ofSearchShape(searchPattern)) return {};
    const std::string_view core = searchPattern.substr(1, searchPattern.size() - 2);
    std::optional<matcher::WildcardPattern> whole = matcher::compileWildcard(searchPattern);
    std::optional<matcher::WildcardPattern> fromStart = matcher::compileWildcard(searchPattern.substr(1));
    std::optional<matcher::WildcardPattern> exact = matcher::compileWildcard(core);
    if (!whole || !fromStart || !exact) return {};
    FindPattern found;
    auto& form = found.bytes_.emplace(Form<matcher::WildcardPattern, std::string>{
        std::move(*whole), std::move(*fromStart), std::move(*exact), {}, {}});
    if (core.find_first_of(kWildcards) == std::string_view::npos) {
        form.plain = std::string(core);
    } else if (!core.empty() && kWildcards.find(core.front()) == std::string_view::npos) {
        form.first = core.front();
    }
    return found;
}

std::optional<FindPattern> FindPattern::compileText(std::string_view utf8SearchPattern) {
    if (!ofSearchShape(utf8SearchPattern)) return {};
    const std::string_view core = utf8SearchPattern.substr(1, utf8SearchPattern.size() - 2);
    std::optional<matcher::TextPattern> whole = matcher::compileTextWildcard(utf8SearchPattern);
    std::optional<matcher::TextPattern> fromStart = matcher::compileTextWildcard(utf8SearchPattern.substr(1));
    std::optional<matcher::TextPattern> exact = matcher::compileTextWildcard(core);
    if (!whole || !fromStart || !exact) return {};
    FindPattern found;
    auto& form = found.text_.emplace(Form<matcher::TextPattern, std::u32string>{
        std::move(*whole), std::move(*fromStart), std::move(*exact), {}, {}});
    // The wildcards are ASCII, so the bytes tell where they stand; the plain text is looked for in keys.
    std::u32string keys;
    matcher::caseKeysInto(core, keys);
    if (core.find_first_of(kWildcards) == std::string_view::npos) {
        form.plain = keys;
    } else if (!core.empty() && kWildcards.find(core.front()) == std::string_view::npos) {
        form.first = keys.front();
    }
    return found;
}

std::size_t FindPattern::startIn(std::string_view upper) const { return earliestStart(*bytes_, upper); }

std::size_t FindPattern::lengthAt(std::string_view upper, std::size_t at, std::size_t within) const {
    return shortestRun(*bytes_, upper, at, within);
}

std::size_t FindPattern::startIn(std::u32string_view keys) const { return earliestStart(*text_, keys); }

std::size_t FindPattern::lengthAt(std::u32string_view keys, std::size_t at, std::size_t within) const {
    return shortestRun(*text_, keys, at, within);
}

std::vector<TagPlace> tagsIn(std::string_view text, bool utf8) {
    if (utf8) return textTagsIn(text);
    std::vector<TagPlace> tags;
    for (std::size_t i = text.find('#'); i != std::string_view::npos; i = text.find('#', i + 1)) {
        // A "#" within a word or after another "#" begins no tag (C#, x##y).
        if (i > 0 && (text[i - 1] == '#' || isTagByte(static_cast<unsigned char>(text[i - 1])))) continue;
        std::size_t end = i + 1;
        bool letter = false;
        while (end < text.size() && isTagByte(static_cast<unsigned char>(text[end]))) {
            letter = letter || isLetter(static_cast<unsigned char>(text[end]));
            ++end;
        }
        if (!letter) continue;
        const std::string_view tag = text.substr(i + 1, end - i - 1);
        const bool seen = std::any_of(tags.begin(), tags.end(), [&](const TagPlace& t) {
            return tagKey(t.tag, false) == tagKey(tag, false);
        });
        if (!seen) tags.push_back({tag, i});
        i = end - 1;
    }
    return tags;
}

std::string tagKey(std::string_view tag, bool utf8) {
    if (utf8) {
        std::string key;
        key.reserve(tag.size());
        std::size_t at = 0;
        while (at < tag.size()) {
            const std::size_t start = at;
            const char32_t c = matcher::nextCharacter(tag, at);
            // A byte that begins no character is kept as it is: it is no part of a tag the texts hold.
            if (at == start + 1 && static_cast<unsigned char>(tag[start]) >= 0x80) {
                key += tag[start];
            } else {
                matcher::appendUtf8(key, matcher::caseKey(c));
            }
        }
        return key;
    }
    std::string key(tag);
    for (char& c : key) c = static_cast<char>(store::upperCaseByte(static_cast<unsigned char>(c)));
    return key;
}

void Journal::findAll(const FindQuery& query, int32_t first, int32_t last, std::vector<FoundEntry>& found,
                      int mostThreads) const {
    first = std::max(first, 1);
    last = std::min(last, EntryCount);
    if (first > last) return;
    const bool utf8 = holdsText();
    // A pattern runs over the journal of its kind only: code-page bytes would match UTF-8 text byte by
    // byte, a wildcard taking a piece of a character.
    if (query.pattern && query.pattern->text() != utf8)
        throw std::logic_error("Find All: a pattern of the other kind of journal");
    const std::string tag = tagKey(query.tag, utf8);
    const Parts parts = partsOf(first, last, mostThreads);
    std::vector<std::vector<FoundEntry>> partFound(parts.size());
    inParts(parts, [&](std::size_t k, int32_t from, int32_t to) {
        std::vector<FoundEntry>& out = partFound[k];
        std::optional<EntryMatcher> matcher;
        std::optional<TextEntryMatcher> textMatcher;
        if (query.pattern && utf8) {
            textMatcher.emplace(query.pattern->wholeText());
        } else if (query.pattern) {
            matcher.emplace(query.pattern->whole());
        }
        std::string upper;
        std::u32string keys;
        std::vector<std::size_t> places;
        const std::unique_ptr<RecordBlocks> blocks = records_->blocks(from, to);
        while (const RecordView* record = blocks->next()) {
            if (record->damaged) continue;
            if (textMatcher) {
                if (!textMatcher->matches(record->text)) continue;
                const std::string_view stored = record->text;
                const std::string_view text = store::trimSpaces(stored);
                const std::size_t lead = static_cast<std::size_t>(text.data() - stored.data());
                // Found and marked in characters, as the search compares them, then given back in bytes
                // at the characters' edges.
                keysWithPlaces(text, keys, places);
                const std::size_t at = query.pattern->startIn(std::u32string_view(keys));
                std::size_t lineEnd = at;
                while (lineEnd < keys.size() && keys[lineEnd] != U'\r' && keys[lineEnd] != U'\n') ++lineEnd;
                const std::size_t length =
                    query.pattern->lengthAt(std::u32string_view(keys), at, lineEnd - at);
                FoundEntry entry = foundFrom(*record);
                putLine(entry, stored.substr(0, lead + text.size()), lead + places[at],
                        places[at + length] - places[at], utf8);
                out.push_back(std::move(entry));
            } else if (matcher) {
                if (!matcher->matches(record->text)) continue;
                const std::string_view stored = record->text;
                const std::string_view text = store::trimSpaces(stored);
                const std::size_t lead = static_cast<std::size_t>(text.data() - stored.data());
                upper = store::upperCaseBytes(text);
                // The match is marked within its line: one that runs on past the line's end (a "*" or a
                // "?" over the line break) is marked to the end of the line.
                const std::size_t at = query.pattern->startIn(upper);
                std::size_t lineEnd = at;
                while (lineEnd < text.size() && text[lineEnd] != '\r' && text[lineEnd] != '\n') ++lineEnd;
                const std::size_t length = query.pattern->lengthAt(upper, at, lineEnd - at);
                FoundEntry entry = foundFrom(*record);
                putLine(entry, stored.substr(0, lead + text.size()), lead + at, length, utf8);
                out.push_back(std::move(entry));
            } else {
                // The fill after the text is no part of its last line.
                const std::string_view text = record->text.substr(0, record->text.find_last_not_of(' ') + 1);
                for (const TagPlace& each : tagsIn(text, utf8)) {
                    if (tagKey(each.tag, utf8) != tag) continue;
                    FoundEntry entry = foundFrom(*record);
                    putLine(entry, text, each.at, each.tag.size() + 1, utf8);
                    out.push_back(std::move(entry));
                    break;
                }
            }
        }
    });
    for (std::vector<FoundEntry>& part : partFound) {
        for (FoundEntry& entry : part) found.push_back(std::move(entry));
    }
}

std::vector<TagCount> Journal::countTags(int mostThreads) const {
    const bool utf8 = holdsText();
    const Parts parts = partsOf(1, EntryCount, mostThreads);
    // Per part: each tag's key, its first spelling and the entries that hold it.
    std::vector<std::map<std::string, TagCount>> partTags(parts.size());
    inParts(parts, [&](std::size_t k, int32_t from, int32_t to) {
        std::map<std::string, TagCount>& tags = partTags[k];
        const std::unique_ptr<RecordBlocks> blocks = records_->blocks(from, to);
        while (const RecordView* record = blocks->next()) {
            if (record->damaged || record->text.find('#') == std::string_view::npos) continue;
            for (const TagPlace& each : tagsIn(record->text, utf8)) {
                auto [at, added] = tags.try_emplace(tagKey(each.tag, utf8));
                if (added) at->second.tag.assign(each.tag);
                ++at->second.entries;
            }
        }
    });
    std::map<std::string, TagCount> all;
    for (std::map<std::string, TagCount>& part : partTags) {
        for (auto& [key, count] : part) {
            auto [at, added] = all.try_emplace(key, std::move(count));
            if (!added) at->second.entries += count.entries;
        }
    }
    std::vector<TagCount> sorted;
    sorted.reserve(all.size());
    for (auto& [key, count] : all) sorted.push_back(std::move(count));
    return sorted;
}

}  // namespace journal
