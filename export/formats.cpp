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

// What each byte from 0x80 up becomes in UTF-8: for the plain journal its character of the code page;
// for the encrypted journal, whose texts are UTF-8 already, the byte itself.
using HighBytes = std::array<Utf8, 256>;

const HighBytes& highBytesOf(TextBytes bytes) {
    static const HighBytes codePage = [] {
        HighBytes t{};
        for (int b = 0; b < 256; ++b) t[b] = utf8Of(store::decodeCodePageByte(static_cast<unsigned char>(b)));
        return t;
    }();
    static const HighBytes utf8 = [] {
        HighBytes t{};
        for (int b = 0; b < 256; ++b) t[b] = {{static_cast<char>(b), 0, 0}, 1};
        return t;
    }();
    return bytes == TextBytes::Utf8 ? utf8 : codePage;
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

// Prose is nearly all bytes that go out as they are, so they are looked at sixteen at a time, in one
// vector instruction for each step.
constexpr int kLaneSize = 16;
using Lane = signed char __attribute__((vector_size(kLaneSize)));

// The bytes each format needs a look at: every byte below 0x20 (a line break, a tab, a control
// character) or from 0x80 up (its character takes more than one byte in UTF-8), and the format's own
// marks. `hits` marks them in a lane of bytes, as -1 (bytes from 0x80 up are below zero as signed
// bytes); `hit` tells one byte the same way. Either may also mark a few bytes that go out as they are.
struct PlainLooks {
    static void hits(const Lane& lane, Lane& marked) { marked = lane < 0x20; }
    static bool hit(signed char c) { return c < 0x20; }
};
struct JsonLooks {
    static void hits(const Lane& lane, Lane& marked) {
        marked = (lane < 0x20) | (lane == '"') | (lane == '\\');
    }
    static bool hit(signed char c) { return c < 0x20 || c == '"' || c == '\\'; }
};
struct CsvLooks {
    static void hits(const Lane& lane, Lane& marked) { marked = (lane < 0x20) | (lane == '"'); }
    static bool hit(signed char c) { return c < 0x20 || c == '"'; }
};
// Markdown's marks: & * < one by one, [ \\ _ ` with ] and ^ between them, { ~ with | } and DEL.
struct MarkdownLooks {
    static void hits(const Lane& lane, Lane& marked) {
        marked = (lane < 0x20) | ((lane > 0x5A) & (lane < 0x61)) | (lane > 0x7A) | (lane == '&') |
                 (lane == '*') | (lane == '<');
    }
    static bool hit(signed char c) {
        return c < 0x20 || (c > 0x5A && c < 0x61) || c > 0x7A || c == '&' || c == '*' || c == '<';
    }
};

// Copies the bytes from `in` up to the first that `Looks` marks, or up to `end`, to `to`, and moves
// both on.
template <class Looks>
void copyPlain(const char*& in, const char* end, char*& to) {
    while (end - in >= kLaneSize) {
        std::memcpy(to, in, kLaneSize);  // the buffer has room beyond what a field can add
        Lane lane;
        std::memcpy(&lane, in, sizeof lane);
        Lane marked;
        Looks::hits(lane, marked);
        uint64_t words[kLaneSize / 8];
        std::memcpy(words, &marked, sizeof words);
        int plain = kLaneSize;
        for (int word = 0; word < kLaneSize / 8; ++word) {
            if (words[word] == 0) continue;
            const int bits = std::endian::native == std::endian::little ? std::countr_zero(words[word])
                                                                        : std::countl_zero(words[word]);
            plain = word * 8 + bits / 8;
            break;
        }
        in += plain;
        to += plain;
        if (plain < kLaneSize) return;
    }
    while (in < end && !Looks::hit(static_cast<signed char>(*in))) *to++ = *in++;
}

char* put(char* to, std::string_view text) {
    std::memcpy(to, text.data(), text.size());
    return to + text.size();
}

char* putUtf8(char* to, unsigned char byte, const HighBytes& high) {
    const Utf8& utf8 = high[byte];
    std::memcpy(to, utf8.bytes.data(), 3);
    return to + utf8.size;
}

// The bytes of a field as UTF-8, with the line breaks as `breaks` says and the kEscaped bytes of `kinds`
// escaped for JSON (json) or doubled (CSV's quote). Written straight into the output's buffer. `Looks`
// marks at least every byte that `kinds` does not copy as it is.
template <class Looks>
void appendText(Output& out, std::string_view bytes, const KindTable& kinds, Breaks breaks, bool json,
                const HighBytes& high) {
    const std::string_view lineBreak = breaks == Breaks::Spaces ? " " : json ? "\\n" : "\n";
    const char* in = bytes.data();
    const char* const end = in + bytes.size();
    char* to = out.cursor();
    while (true) {
        copyPlain<Looks>(in, end, to);
        if (in == end) break;
        const auto byte = static_cast<unsigned char>(*in++);
        switch (kinds[byte]) {
            case kPlain: *to++ = static_cast<char>(byte); break;
            case kHigh: to = putUtf8(to, byte, high); break;
            case kLf: to = put(to, lineBreak); break;
            case kCr: {
                const bool pair = in < end && *in == '\n';
                if (pair) ++in;
                if (pair || breaks != Breaks::Data) {
                    to = put(to, lineBreak);
                } else if (json) {
                    to = put(to, "\\r");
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
                    to = put(to, "\"\"");
                }
                break;
        }
    }
    out.advanceTo(to);
}

void appendPlainText(Output& out, std::string_view bytes, Breaks breaks, const HighBytes& high) {
    appendText<PlainLooks>(out, bytes, kPlainKinds, breaks, false, high);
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

// Markdown reads structure into the text it is given. At the start of a line (after up to three
// blanks): "#" a heading (one of ours, "## Entry 2", too), "-", "+", "*" or "1." and "1)" a list item,
// ">" a quote, "---", "***" or "___" a rule, "===" or "---" the underline of a heading, "```" and "~~~" a
// fence of code, "<" HTML; four blanks or a tab code; and in the common extensions "|" a table, ":" a
// definition. Within a line: "<" HTML or a link, "&" an entity, "*" and "_" emphasis, "`" code, "[" a
// link or an image, a backslash an escape, "~" struck text, "{" attributes. So that an entry renders as it
// was written, each such character is escaped: a backslash before it where every Markdown knows that
// escape, its character reference where one does not.

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The byte at `in`, one that MarkdownLooks marks but no line break, as Markdown must be given it.
char* putMarkdownByte(char* to, const char*& in, const char* end, const HighBytes& high) {
    const char c = *in++;
    switch (c) {
        case '<': return put(to, "&lt;");
        case '~': return put(to, "&#126;");
        // An ampersand before a name or "#" would start an entity; elsewhere it is plain.
        case '&': return put(to, in < end && (isAsciiLetter(*in) || *in == '#') ? "&amp;" : "&");
        case '\\':
        case '*':
        case '_':
        case '`':
        case '[':
        case '{':
            *to++ = '\\';
            *to++ = c;
            return to;
        default: break;
    }
    if (static_cast<unsigned char>(c) >= 0x80) return putUtf8(to, static_cast<unsigned char>(c), high);
    *to++ = c;  // a tab or a control character
    return to;
}

// What would start a block at `in`, the first byte of a line after its blanks, escaped; the characters
// that are escaped wherever they stand are left to the rest of the line.
char* putMarkdownLineStart(char* to, const char*& in, const char* end) {
    switch (*in) {
        case '#':
        case '>':
        case '-':
        case '+':
            *to++ = '\\';
            *to++ = *in++;
            return to;
        case '=': ++in; return put(to, "&#61;");
        case '|': ++in; return put(to, "&#124;");
        case ':': ++in; return put(to, "&#58;");
        default: break;
    }
    if (*in >= '0' && *in <= '9') {
        // "1996. A year" would be item 1996 of a list.
        const char* digits = in;
        while (digits < end && *digits >= '0' && *digits <= '9') ++digits;
        if (digits < end && (*digits == '.' || *digits == ')')) {
            while (in < digits) *to++ = *in++;
            *to++ = '\\';
            *to++ = *in++;
        }
    }
    return to;
}

// The text in Markdown, each line break (CR LF, lone CR, lone LF) one LF. Markdown also joins the lines
// of a paragraph into one; two spaces before a line break keep it a break, so that the lines of a
// paragraph stay lines. A line of blanks alone is a blank line, which ends a paragraph, as it looks.
void appendMarkdown(Output& out, std::string_view bytes, const HighBytes& high) {
    const char* in = bytes.data();
    const char* const end = in + bytes.size();
    char* to = out.cursor();
    bool lineBefore = false;  // a line with something on it comes before this one, in the same paragraph
    for (bool first = true;; first = false) {
        const char* blanksEnd = in;
        bool tab = false;
        for (; blanksEnd < end && (*blanksEnd == ' ' || *blanksEnd == '\t'); ++blanksEnd)
            tab |= *blanksEnd == '\t';
        const bool blank = blanksEnd == end || *blanksEnd == '\r' || *blanksEnd == '\n';
        if (!first) to = put(to, lineBefore && !blank ? "  \n" : "\n");
        lineBefore = !blank;
        if (blank) {
            in = blanksEnd;
        } else {
            // Four columns of blanks, or a tab, would make the line code; as character references they
            // are the same blanks without that meaning.
            if (tab || blanksEnd - in >= 4) {
                for (; in < blanksEnd; ++in) to = put(to, *in == ' ' ? "&#32;" : "&#9;");
            } else {
                while (in < blanksEnd) *to++ = *in++;
            }
            to = putMarkdownLineStart(to, in, end);
            while (true) {
                copyPlain<MarkdownLooks>(in, end, to);
                if (in == end || *in == '\r' || *in == '\n') break;
                to = putMarkdownByte(to, in, end, high);
            }
        }
        if (in == end) break;
        in += *in == '\r' && in + 1 < end && in[1] == '\n' ? 2 : 1;
    }
    out.advanceTo(to);
}

// A day or a date on an entry's heading line: escaped as within a line, each line break a space, and "#"
// escaped too, since hashes at the end of a heading line are taken off it as its closing marks.
void appendMarkdownHeading(Output& out, std::string_view bytes, const HighBytes& high) {
    const char* in = bytes.data();
    const char* const end = in + bytes.size();
    char* to = out.cursor();
    while (in < end) {
        if (*in == '\r' || *in == '\n') {
            in += *in == '\r' && in + 1 < end && in[1] == '\n' ? 2 : 1;
            *to++ = ' ';
        } else if (*in == '#') {
            to = put(to, "\\#");
            ++in;
        } else if (MarkdownLooks::hit(static_cast<signed char>(*in))) {
            to = putMarkdownByte(to, in, end, high);
        } else {
            *to++ = *in++;
        }
    }
    out.advanceTo(to);
}

// "Monday, February 26, 1996", or whichever of the two the entry has.
void appendDayAndDate(Output& out, const journal::EntryView& entry, bool markdown, const HighBytes& high) {
    const auto append = [&](std::string_view field) {
        if (markdown) {
            appendMarkdownHeading(out, field, high);
        } else {
            appendPlainText(out, field, Breaks::Spaces, high);
        }
    };
    append(entry.day);
    if (!entry.day.empty() && !entry.date.empty()) out.append(", ");
    append(entry.date);
}

// The end of an entry in the two formats for reading: its rating line, then its text after a blank line.
void appendRatingAndText(Output& out, const journal::EntryView& entry, bool markdown, const HighBytes& high) {
    appendRatingLine(out, entry.rating);
    if (!entry.text.empty()) {
        out.append('\n');
        if (markdown) {
            appendMarkdown(out, entry.text, high);
        } else {
            appendPlainText(out, entry.text, Breaks::Lines, high);
        }
        out.append('\n');
    }
}

// Every writer holds what the journal's bytes from 0x80 up stand for.
class WriterOf : public EntryWriter {
public:
    explicit WriterOf(TextBytes bytes) : high_(highBytesOf(bytes)) {}

protected:
    const HighBytes& high_;
};

class MarkdownWriter : public WriterOf {
public:
    using WriterOf::WriterOf;
    void begin(Output& out) override { out.append("# Wendle Journal\n"); }
    void entry(Output& out, const journal::EntryView& entry, bool) override {
        out.append("\n## Entry ");
        appendNumber(out, entry.number);
        if (!entry.day.empty() || !entry.date.empty()) {
            out.append(": ");
            appendDayAndDate(out, entry, true, high_);
        }
        out.append("\n\n");
        appendRatingAndText(out, entry, true, high_);
    }
    void end(Output&) override {}
};

class TextWriter : public WriterOf {
public:
    using WriterOf::WriterOf;
    void begin(Output&) override {}
    void entry(Output& out, const journal::EntryView& entry, bool first) override {
        if (!first) out.append('\n');
        out.append("Entry ");
        appendNumber(out, entry.number);
        out.append('\n');
        if (!entry.day.empty() || !entry.date.empty()) {
            appendDayAndDate(out, entry, false, high_);
            out.append('\n');
        }
        appendRatingAndText(out, entry, false, high_);
    }
    void end(Output&) override {}
};

// For data, the rating is its number, as the record holds it: 1 to 5, none for 0 (no rating), and a
// value off the scale as it is, so a damaged record shows as one. Its word, where it is on the scale, has
// a field of its own; so has the date as ISO 8601 where the date text is one the program stamps.
class JsonWriter : public WriterOf {
public:
    using WriterOf::WriterOf;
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
    void field(Output& out, std::string_view name, std::string_view bytes) const {
        out.append(", \"");
        out.append(name);
        out.append("\": \"");
        appendText<JsonLooks>(out, bytes, kJsonKinds, Breaks::Data, true, high_);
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
class CsvWriter : public WriterOf {
public:
    using WriterOf::WriterOf;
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
    void field(Output& out, std::string_view bytes) const {
        const bool quoted = bytes.find_first_of(",\"\r\n") != std::string_view::npos;
        if (quoted) out.append('"');
        if (startsLikeFormula(bytes)) out.append('\'');
        if (quoted) {
            appendText<CsvLooks>(out, bytes, kCsvKinds, Breaks::Data, false, high_);
        } else {
            appendPlainText(out, bytes, Breaks::Data, high_);
        }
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

std::unique_ptr<EntryWriter> makeWriter(Format format, TextBytes bytes) {
    switch (format) {
        case Format::Markdown: return std::make_unique<MarkdownWriter>(bytes);
        case Format::Text: return std::make_unique<TextWriter>(bytes);
        case Format::Json: return std::make_unique<JsonWriter>(bytes);
        case Format::Csv: return std::make_unique<CsvWriter>(bytes);
    }
    return nullptr;
}

std::string_view ratingWord(int16_t rating) {
    static constexpr std::string_view kWords[] = {"Very Bad", "Bad", "Average", "Good", "Very Good"};
    if (rating < 1 || rating > 5) return {};
    return kWords[rating - 1];
}

}  // namespace journal_export
