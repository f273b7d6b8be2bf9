#include "journal_window/search_text.h"

#include <string_view>
#include <vector>

#include "journal/journal.h"
#include "matcher/text_case.h"
#include "store/code_page.h"

namespace journal_window {
namespace {

// One character of the typed text: one UTF-16 unit, or a pair for a character beyond the first 65536.
struct Typed {
    QString text;
    bool held;           // whether the code page holds it
    unsigned char byte;  // its byte in upper case, when held
};

std::vector<Typed> characters(const QString& typed) {
    const std::u16string_view units(QStringView(typed).utf16(), static_cast<size_t>(typed.size()));
    std::vector<Typed> chars;
    chars.reserve(units.size());
    for (size_t i = 0; i < units.size();) {
        const store::CodePageChar c = store::codePageCharAt(units, i);
        const auto byte = static_cast<unsigned char>(c.bytes[0]);
        chars.push_back({typed.mid(static_cast<qsizetype>(i), c.units), c.held,
                         static_cast<unsigned char>(c.held ? store::upperCaseByte(byte) : 0)});
        i += c.units;
    }
    return chars;
}

bool is(const Typed& c, char byte) { return c.held && c.byte == static_cast<unsigned char>(byte); }

// Outside a list: an empty list, one place that no character fills.
constexpr std::string_view kNoCharacter = "[]";
// Inside a list: a range that runs downwards, one member that adds nothing. It takes the place of a single
// member or of a whole range without changing how the members around it are read: it is a whole range
// itself, and it begins with neither "!" nor "-".
constexpr std::string_view kNoMember{"\xFF-\x00", 3};

}  // namespace

SearchText searchTextFrom(const QString& typed) {
    const std::vector<Typed> chars = characters(typed);
    SearchText search;
    for (const Typed& c : chars) {
        search.shown += c.held ? QString(QChar(store::decodeCodePageByte(c.byte))) : c.text;
    }

    // The lists are read as the matcher reads them, so that each unheld character is replaced where it
    // stands: a list ends at the first "]" after its "[" (or "[!"), and a member followed by "-" and one
    // more character of the list opens a range.
    std::string& out = search.pattern;
    out.reserve(chars.size() + 2);
    out += '*';
    const size_t n = chars.size();
    size_t i = 0;
    while (i < n) {
        if (!is(chars[i], '[')) {
            if (chars[i].held) {
                out += static_cast<char>(chars[i].byte);
            } else {
                out += kNoCharacter;
            }
            ++i;
            continue;
        }
        size_t start = i + 1;
        const bool negated = start < n && is(chars[start], '!');
        if (negated) ++start;
        size_t close = start;
        while (close < n && !is(chars[close], ']')) ++close;
        if (close == n) {
            // No "]": the pattern is invalid, and stays so as long as nothing adds one. Unheld characters
            // are left out rather than replaced, since their stand-in outside a list holds a "]".
            for (; i < n; ++i) {
                if (chars[i].held) out += static_cast<char>(chars[i].byte);
            }
            break;
        }
        out += negated ? "[!" : "[";
        size_t k = start;
        while (k < close) {
            if (k + 2 < close && is(chars[k + 1], '-')) {
                if (chars[k].held && chars[k + 2].held) {
                    out += static_cast<char>(chars[k].byte);
                    out += '-';
                    out += static_cast<char>(chars[k + 2].byte);
                } else {
                    out += kNoMember;
                }
                k += 3;
            } else {
                if (chars[k].held) {
                    out += static_cast<char>(chars[k].byte);
                } else {
                    out += kNoMember;
                }
                ++k;
            }
        }
        out += ']';
        i = close + 1;
    }
    out += '*';
    return search;
}

SearchText textSearchFrom(const QString& typed) {
    const QByteArray utf8 = typed.toUtf8();
    const std::string_view bytes(utf8.constData(), static_cast<size_t>(utf8.size()));
    SearchText search;
    search.shown = QString::fromStdString(matcher::upperCaseUtf8(bytes));
    search.pattern.reserve(bytes.size() + 2);
    search.pattern += '*';
    search.pattern += bytes;
    search.pattern += '*';
    search.text = true;
    return search;
}

SearchText searchTextFor(const journal::Journal& journal, const QString& typed) {
    return journal.holdsText() ? textSearchFrom(typed) : searchTextFrom(typed);
}

std::optional<SearchPattern> SearchPattern::compile(const SearchText& search) {
    SearchPattern compiled;
    if (search.text) {
        std::optional<matcher::TextPattern> pattern = matcher::compileTextWildcard(search.pattern);
        if (!pattern) return std::nullopt;
        compiled.pattern_ = std::move(*pattern);
    } else {
        std::optional<matcher::WildcardPattern> pattern = matcher::compileWildcard(search.pattern);
        if (!pattern) return std::nullopt;
        compiled.pattern_ = std::move(*pattern);
    }
    return compiled;
}

int32_t SearchPattern::findFirst(const journal::Journal& journal) const {
    return std::visit([&](const auto& pattern) { return journal.findFirst(pattern); }, pattern_);
}

int32_t SearchPattern::findFrom(const journal::Journal& journal, int32_t from, int step) const {
    return std::visit([&](const auto& pattern) { return journal.findFrom(pattern, from, step); }, pattern_);
}

QString notFoundText(const SearchText& search) {
    return QStringLiteral("Text : ") + search.shown + QStringLiteral(" not found!");
}

}  // namespace journal_window
