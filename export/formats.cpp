#include "export/formats.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>

#include "journal/stamp_date.h"
#include "store/code_page.h"

namespace journal_export {
namespace {

// What a byte needs on its way out.
enum Kind : unsigned char {
    kPlain,    // copied as it is
    kHigh,     // 0x80 and above: its character in UTF-8
    kCr,       // carriage return
    kLf,       // line feed
    kEscaped,  // a byte the format writes in another form (quotes, backslashes, control characters)
};

// How line breaks go out.
enum class Breaks {
    Lines,   // CR LF, lone CR and lone LF each one LF
    Data,    // CR LF and lone LF one LF, a lone CR kept
    Spaces,  // as Lines, but a space: for the day and date on a heading line
};

struct Utf8 {
    std::array<char, 3> bytes;
    unsigned char size;
};

constexpr Utf8 utf8Of(char16_t ch) {
    if (ch < 0x80) return {{static_cast<char>(ch), 0, 0}, 1};
    if (ch < 0x800)
        return {{static_cast<char>(0xC0 | (ch >> 6)), static_cast<char>(0x80 | (ch & 0x3F)), 0}, 2};
    return {{static_cast<char>(0xE0 | (ch >> 12)), static_cast<char>(0x80 | ((ch >> 6) & 0x3F)),
             static_cast<char>(0x80 | (ch & 0x3F))},
            3};
}

const std::array<Utf8, 256>& utf8Table() {
    static const std::array<Utf8, 256> table = [] {
        std::array<Utf8, 256> t{};
        for (int b = 0; b < 256; ++b) t[b] = utf8Of(store::decodeCodePageByte(static_cast<unsigned char>(b)));
        return t;
    }();
    return table;
}

using KindTable = std::array<Kind, 256>;

KindTable kindsWithEscapes(std::string_view escaped, bool controls) {
    KindTable t{};
    for (int b = 0; b < 256; ++b) t[b] = b >= 0x80 ? kHigh : kPlain;
    if (controls) {
        for (int b = 0; b < 0x20; ++b) t[b] = kEscaped;
    }
    for (char c : escaped) t[static_cast<unsigned char>(c)] = kEscaped;
    t['\r'] = kCr;
    t['\n'] = kLf;
    return t;
}

const KindTable kPlainKinds = kindsWithEscapes("", false);
const KindTable kJsonKinds = kindsWithEscapes("\"\\", true);
const KindTable kCsvKinds = kindsWithEscapes("\"", false);

void appendJsonEscape(Output& out, unsigned char byte) {
    switch (byte) {
        case '"': out.append("\\\""); return;
        case '\\': out.append("\\\\"); return;
        case '\b': out.append("\\b"); return;
        case '\f': out.append("\\f"); return;
        case '\t': out.append("\\t"); return;
        default: break;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    const char code[] = {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 0xF]};
    out.append(std::string_view(code, sizeof code));
}

// Of eight bytes, the high bit of each that is below 0x20 or from 0x80 up: none for eight bytes of plain
// prose. The lowest bit set always marks such a byte (a borrow of the subtraction only runs upwards); bits
// above it may mark plain bytes too.
constexpr uint64_t unplainBytes(uint64_t word) {
    return ((word - 0x2020202020202020u) | word) & 0x8080808080808080u;
}

// The bytes of a field as UTF-8, with the line breaks as `breaks` says and the kEscaped bytes of `kinds`
// escaped for JSON (json) or doubled (CSV's quote). Written straight into the output's buffer.
void appendText(Output& out, std::string_view bytes, const KindTable& kinds, Breaks breaks, bool json) {
    const std::array<Utf8, 256>& utf8 = utf8Table();
    const bool plainKinds = &kinds == &kPlainKinds;
    const std::string_view lineBreak = breaks == Breaks::Spaces ? " " : json ? "\\n" : "\n";
    const char* in = bytes.data();
    const char* const end = in + bytes.size();
    char* to = out.cursor();
    while (in < end) {
        if (plainKinds) {
            // Prose is nearly all plain bytes, so eight are copied at once while none of them is below
            // 0x20 or from 0x80 up; the bytes before the first that is go out with the word.
            while (end - in >= 8) {
                uint64_t word;
                std::memcpy(&word, in, 8);
                std::memcpy(to, &word, 8);  // the buffer has room beyond what this field can add
                const uint64_t flagged = unplainBytes(word);
                if (flagged != 0) {
                    const int plain = std::countr_zero(flagged) / 8;
                    in += plain;
                    to += plain;
                    break;
                }
                in += 8;
                to += 8;
            }
            if (in == end) break;
        }
        const auto byte = static_cast<unsigned char>(*in++);
        switch (kinds[byte]) {
            case kPlain: *to++ = static_cast<char>(byte); break;
            case kHigh:
                std::memcpy(to, utf8[byte].bytes.data(), 3);
                to += utf8[byte].size;
                break;
            case kLf:
                std::memcpy(to, lineBreak.data(), lineBreak.size());
                to += lineBreak.size();
                break;
            case kCr: {
                const bool pair = in < end && *in == '\n';
                if (pair) ++in;
                if (pair || breaks != Breaks::Data) {
                    std::memcpy(to, lineBreak.data(), lineBreak.size());
                    to += lineBreak.size();
                } else if (json) {
                    std::memcpy(to, "\\r", 2);
                    to += 2;
                } else {
                    *to++ = '\r';
                }
                break;
            }
            case kEscaped:
                if (json) {
                    out.advanceTo(to);
                    appendJsonEscape(out, byte);
                    to = out.cursor();
                } else {
                    std::memcpy(to, "\"\"", 2);
                    to += 2;
                }
                break;
        }
    }
    out.advanceTo(to);
}

void appendNumber(Output& out, long value) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(std::string_view(digits, static_cast<size_t>(result.ptr - digits)));
}

// "Rating: Good", "Rating: none", "Rating: 7 (not on the scale)".
void appendRatingLine(Output& out, int16_t rating) {
    out.append("Rating: ");
    const std::string_view word = ratingWord(rating);
    if (!word.empty()) {
        out.append(word);
    } else if (rating == 0) {
        out.append("none");
    } else {
        appendNumber(out, rating);
        out.append(" (not on the scale)");
    }
    out.append('\n');
}

// Markdown reads structure into the text it is given: a line starting "# " is a heading (one of ours,
// "## Entry 2", too), "- " or "1. " a list item, "> " a quote, "---" a rule or the underline of a
// heading, four spaces code, and "<b>" HTML anywhere. So that an entry renders as it was written, the
// character that would start such a structure is escaped: a backslash before it where Markdown knows
// that escape, its character reference where it does not. Within a line, what would start HTML, an
// entity, emphasis, code or a link is escaped too.
void appendMarkdownByte(Output& out, unsigned char byte) {
    switch (byte) {
        case '<': out.append("&lt;"); return;
        case '\\':
        case '*':
        case '_':
        case '`':
        case '[':
            out.append('\\');
            out.append(static_cast<char>(byte));
            return;
        default: break;
    }
    const Utf8& utf8 = utf8Table()[byte];
    out.append(std::string_view(utf8.bytes.data(), utf8.size));
}

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The bytes that appendMarkdownByte writes as anything but themselves, and the ampersand, which may start
// an entity: every other byte of a line goes out as it is.
const std::array<bool, 256>& markdownSpecial() {
    static const std::array<bool, 256> table = [] {
        std::array<bool, 256> t{};
        const std::array<Utf8, 256>& utf8 = utf8Table();
        for (int b = 0; b < 256; ++b) t[b] = utf8[b].size != 1 || utf8[b].bytes[0] != static_cast<char>(b);
        for (unsigned char c : std::string_view("<\\*_`[&")) t[c] = true;
        return t;
    }();
    return table;
}

// Where the line at the start of `bytes` ends: its first CR or LF, or npos. Both lie below 0x20, so eight
// bytes are passed over at once while none of them is below 0x20 or from 0x80 up, as appendText copies.
size_t lineEnd(std::string_view bytes) {
    size_t at = 0;
    while (at < bytes.size()) {
        if (bytes.size() - at >= 8) {
            uint64_t word;
            std::memcpy(&word, bytes.data() + at, 8);
            if (unplainBytes(word) == 0) {
                at += 8;
                continue;
            }
        }
        if (bytes[at] == '\r' || bytes[at] == '\n') return at;
        ++at;
    }
    return std::string_view::npos;
}

// One line of an entry's text, without its line break.
void appendMarkdownLine(Output& out, std::string_view line) {
    size_t at = 0;
    // Leading blanks: four columns of them, or a tab, would make the line code; as character references
    // they are the same blanks without that meaning.
    size_t blanks = 0;
    while (blanks < line.size() && (line[blanks] == ' ' || line[blanks] == '\t')) ++blanks;
    if (blanks >= 4 || line.substr(0, blanks).find('\t') != std::string_view::npos) {
        for (; at < blanks; ++at) out.append(line[at] == ' ' ? "&#32;" : "&#9;");
    } else {
        out.append(line.substr(0, blanks));
        at = blanks;
    }
    if (at < line.size()) {
        const char first = line[at];
        if (first == '#' || first == '>' || first == '-' || first == '+') {
            out.append('\\');
            out.append(first);
            ++at;
        } else if (first == '=') {
            out.append("&#61;");
            ++at;
        } else if (first == '~') {
            out.append("&#126;");
            ++at;
        } else if (first >= '0' && first <= '9') {
            // "1996. A year" would be item 1996 of a list.
            size_t digits = at;
            while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
            if (digits < line.size() && (line[digits] == '.' || line[digits] == ')')) {
                out.append(line.substr(at, digits - at));
                out.append('\\');
                out.append(line[digits]);
                at = digits + 1;
            }
        }
    }
    const std::array<bool, 256>& special = markdownSpecial();
    // Prose is nearly all bytes that go out as they are: those are written straight into the buffer.
    char* to = out.cursor();
    for (; at < line.size(); ++at) {
        const char c = line[at];
        if (!special[static_cast<unsigned char>(c)]) {
            *to++ = c;
            continue;
        }
        out.advanceTo(to);
        // An ampersand before a name or "#" would start an entity; elsewhere it is plain.
        if (c == '&' && at + 1 < line.size() && (isAsciiLetter(line[at + 1]) || line[at + 1] == '#')) {
            out.append("&amp;");
        } else {
            appendMarkdownByte(out, static_cast<unsigned char>(c));
        }
        to = out.cursor();
    }
    out.advanceTo(to);
}

// The text in Markdown, each line break (CR LF, lone CR, lone LF) one LF, or one space in a heading.
//
// Markdown also joins the lines of a paragraph into one; two spaces before a line break keep it a break, so
// that the lines of a paragraph stay lines.
void appendMarkdown(Output& out, std::string_view bytes, bool heading) {
    const auto blank = [](std::string_view line) {
        return line.find_first_not_of(" \t") == std::string_view::npos;
    };
    bool lineBefore = false;  // a line with something on it comes before this one, in the same paragraph
    bool first = true;
    while (true) {
        const size_t end = lineEnd(bytes);
        const std::string_view line = bytes.substr(0, end);
        if (heading) {
            if (!first) out.append(' ');
            for (char c : line) appendMarkdownByte(out, static_cast<unsigned char>(c));
        } else {
            if (!first) out.append(lineBefore && !blank(line) ? "  \n" : "\n");
            appendMarkdownLine(out, line);
            lineBefore = !blank(line);
        }
        first = false;
        if (end == std::string_view::npos) return;
        const bool pair = bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n';
        bytes.remove_prefix(end + (pair ? 2 : 1));
    }
}

// "Monday, February 26, 1996", or whichever of the two the entry has.
void appendDayAndDate(Output& out, const journal::EntryView& entry, bool markdown) {
    const auto append = [&](std::string_view field) {
        if (markdown) {
            appendMarkdown(out, field, true);
        } else {
            appendText(out, field, kPlainKinds, Breaks::Spaces, false);
        }
    };
    append(entry.day);
    if (!entry.day.empty() && !entry.date.empty()) out.append(", ");
    append(entry.date);
}

// The end of an entry in the two formats for reading: its rating line, then its text after a blank line.
void appendRatingAndText(Output& out, const journal::EntryView& entry, bool markdown) {
    appendRatingLine(out, entry.rating);
    if (!entry.text.empty()) {
        out.append('\n');
        if (markdown) {
            appendMarkdown(out, entry.text, false);
        } else {
            appendText(out, entry.text, kPlainKinds, Breaks::Lines, false);
        }
        out.append('\n');
    }
}

class MarkdownWriter : public EntryWriter {
public:
    void begin(Output& out) override { out.append("# Wendle Journal\n"); }
    void entry(Output& out, const journal::EntryView& entry, bool) override {
        out.append("\n## Entry ");
        appendNumber(out, entry.number);
        if (!entry.day.empty() || !entry.date.empty()) {
            out.append(": ");
            appendDayAndDate(out, entry, true);
        }
        out.append("\n\n");
        appendRatingAndText(out, entry, true);
    }
    void end(Output&) override {}
};

class TextWriter : public EntryWriter {
public:
    void begin(Output&) override {}
    void entry(Output& out, const journal::EntryView& entry, bool first) override {
        if (!first) out.append('\n');
        out.append("Entry ");
        appendNumber(out, entry.number);
        out.append('\n');
        if (!entry.day.empty() || !entry.date.empty()) {
            appendDayAndDate(out, entry, false);
            out.append('\n');
        }
        appendRatingAndText(out, entry, false);
    }
    void end(Output&) override {}
};

// For data, the rating is its number, as the record holds it: 1 to 5, none for 0 (no rating), and a
// value off the scale as it is, so a damaged record shows as one. Its word, where it is on the scale, has
// a field of its own; so has the date as ISO 8601 where the date text is one the program stamps.
class JsonWriter : public EntryWriter {
public:
    void begin(Output& out) override { out.append('['); }
    void entry(Output& out, const journal::EntryView& entry, bool first) override {
        out.append(first ? "\n" : ",\n");
        out.append("{\"number\": ");
        appendNumber(out, entry.number);
        field(out, "day", entry.day);
        field(out, "date", entry.date);
        out.append(", \"iso_date\": ");
        quotedOrNull(out, journal::isoDateOf(entry.date, entry.day));
        out.append(", \"rating\": ");
        if (entry.rating == 0) {
            out.append("null");
        } else {
            appendNumber(out, entry.rating);
        }
        out.append(", \"rating_word\": ");
        quotedOrNull(out, ratingWord(entry.rating));
        field(out, "text", entry.text);
        out.append('}');
    }
    void end(Output& out) override { out.append("\n]\n"); }

private:
    // A text of plain ASCII letters, digits and marks, which needs no escape.
    static void quotedOrNull(Output& out, std::string_view ascii) {
        if (ascii.empty()) {
            out.append("null");
            return;
        }
        out.append('"');
        out.append(ascii);
        out.append('"');
    }
    static void field(Output& out, std::string_view name, std::string_view bytes) {
        out.append(", \"");
        out.append(name);
        out.append("\": \"");
        appendText(out, bytes, kJsonKinds, Breaks::Data, true);
        out.append('"');
    }
};

// The same fields as JSON, empty where JSON has null. RFC 4180: records end in CR LF; a field holding a
// comma, a quote or a line break is quoted, its quotes doubled. The first record names the columns.
//
// The file is for spreadsheets, so it starts with UTF-8's byte-order mark: without it a spreadsheet
// reads the text in its own default character set, and every letter outside ASCII comes out wrong. And
// a spreadsheet takes a cell that starts with "=" for a formula, and some take "+", "-" or "@" too, so
// that an entry "=SUM(A1:A2)" would show a sum, or a crafted one run a command: a text cell that starts
// with one of those, a tab or a carriage return gets an apostrophe in front (OWASP's rule against CSV
// injection), and the spreadsheet reads it as text. JSON, which is data for programs, keeps every text
// exactly.
class CsvWriter : public EntryWriter {
public:
    void begin(Output& out) override {
        out.append("\xEF\xBB\xBF");
        out.append("number,day,date,iso_date,rating,rating_word,text\r\n");
    }
    void entry(Output& out, const journal::EntryView& entry, bool) override {
        appendNumber(out, entry.number);
        out.append(',');
        field(out, entry.day);
        out.append(',');
        field(out, entry.date);
        out.append(',');
        out.append(journal::isoDateOf(entry.date, entry.day));
        out.append(',');
        if (entry.rating != 0) appendNumber(out, entry.rating);
        out.append(',');
        if (const std::string_view word = ratingWord(entry.rating); !word.empty()) out.append(word);
        out.append(',');
        field(out, entry.text);
        out.append("\r\n");
    }
    void end(Output&) override {}

private:
    // Whether the cell, as written, would start with a character a spreadsheet may read as the start of a
    // formula. A CR LF at the start goes out as a line feed, which none does.
    static bool startsLikeFormula(std::string_view bytes) {
        if (bytes.empty()) return false;
        switch (bytes[0]) {
            case '=':
            case '+':
            case '-':
            case '@':
            case '\t': return true;
            case '\r': return bytes.size() == 1 || bytes[1] != '\n';
            default: return false;
        }
    }
    static void field(Output& out, std::string_view bytes) {
        const bool quoted = bytes.find_first_of(",\"\r\n") != std::string_view::npos;
        if (quoted) out.append('"');
        if (startsLikeFormula(bytes)) out.append('\'');
        appendText(out, bytes, quoted ? kCsvKinds : kPlainKinds, Breaks::Data, false);
        if (quoted) out.append('"');
    }
};

}  // namespace

std::optional<Format> formatNamed(std::string_view name) {
    if (name == "markdown") return Format::Markdown;
    if (name == "text") return Format::Text;
    if (name == "json") return Format::Json;
    if (name == "csv") return Format::Csv;
    return std::nullopt;
}

std::unique_ptr<EntryWriter> makeWriter(Format format) {
    switch (format) {
        case Format::Markdown: return std::make_unique<MarkdownWriter>();
        case Format::Text: return std::make_unique<TextWriter>();
        case Format::Json: return std::make_unique<JsonWriter>();
        case Format::Csv: return std::make_unique<CsvWriter>();
    }
    return nullptr;
}

std::string_view ratingWord(int16_t rating) {
    static constexpr std::string_view kWords[] = {"Very Bad", "Bad", "Average", "Good", "Very Good"};
    if (rating < 1 || rating > 5) return {};
    return kWords[rating - 1];
}

}  // namespace journal_export
