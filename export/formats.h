#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "export/journal_reader.h"
#include "export/output.h"
#include "journal/entry_walk.h"

namespace journal_export {

enum class Format { Markdown, Text, Json, Csv };

std::optional<Format> formatNamed(std::string_view name);

// What the bytes of an entry's texts are: the plain journal's code page, or the encrypted journal's UTF-8.
enum class TextBytes { CodePage, Utf8 };

// Writes the entries in one format. Text goes out as UTF-8: each byte of the code page becomes its
// character, the five bytes the code page leaves undefined the C1 control of the same value; UTF-8 text
// goes out as it is.
//
// Line breaks: CR LF, the program's line break, becomes one LF in every format, and so does a lone LF,
// which the program shows as a line break as well. A lone CR becomes an LF in Markdown and text, which are
// for reading; JSON and CSV keep it as the character U+000D, so that a program reading them can still
// tell it apart.
class EntryWriter {
public:
    virtual ~EntryWriter() = default;
    virtual void begin(Output& out) = 0;
    virtual void entry(Output& out, const journal::EntryView& entry, bool first) = 0;
    virtual void end(Output& out) = 0;
};

std::unique_ptr<EntryWriter> makeWriter(Format format, TextBytes bytes = TextBytes::CodePage);

// The rating as the journal window names it: "Very Bad" to "Very Good", or empty for 0 and any value
// outside 1 to 5.
std::string_view ratingWord(int16_t rating);

}  // namespace journal_export
