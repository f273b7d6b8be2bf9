#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace journal_window {

// Between the UTF-8 text of a sealed journal's entry and what the window shows. Any character of any
// script goes both ways unchanged; only the line breaks change form, as in the plain journal: CR LF in
// the record is a line break in the window, and a lone LF or CR is kept apart (as U+2028 and a
// private-use character) so that it goes back as it came. Text that is not UTF-8, which the record never
// holds, shows its bad bytes as U+FFFD.
QString textFromUtf8(std::string_view utf8);
std::string utf8FromText(const QString& text);

// What the entry's text holds of `text` in characters (code points), a line break (LF, or the paragraph
// break of the text box's document) counting two (the record's CR LF), so that 6000 of them always fit.
qsizetype sealedLength(QStringView text);

// What typed or pasted text becomes in a sealed journal's entry: every line break (CR LF, a lone CR or LF,
// the line and paragraph separators) the text box's own; every other character as it came.
QString lineBreaksForEntry(const QString& typed);

}  // namespace journal_window
