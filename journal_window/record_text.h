#pragma once

#include <QString>
#include <span>
#include <string>
#include <string_view>

class QPlainTextEdit;

namespace journal_window {

// Between the bytes of a record's text field and what the window shows.
//
// The bytes are Windows-1252, one character each, and every byte value comes back as it went in, so that
// showing an entry never changes a byte the user did not change. A line break is CR LF in the record and
// a line break in the window. A lone LF shows as a line break too, kept apart as U+2028 so it goes back
// as a lone LF; a lone CR, which the text box would turn into a line break, is kept as a private-use
// character for the same reason.
QString textFromField(std::string_view bytes);
std::string fieldFromText(const QString& text);
// The bytes fieldFromText makes of the text: one a character, two a line break.
qsizetype storedLength(QStringView text);

// What a text typed or pasted into the entry becomes, so that the text box shows what the record will
// hold. Every line break (CR LF, a lone CR or LF, the line and paragraph separators) becomes the text
// box's own line break, stored as CR LF. A character the code page cannot hold becomes the same letter
// without its mark where the code page has that letter (ł gives l, ź gives z, Ș gives S), a letter and a
// combining mark that the code page holds as one letter become that letter (e and an acute accent give
// é), a mark with nothing to go on is dropped, and anything else becomes "?".
QString textForEntry(const QString& typed);

// The text as a text box holds it, with its paragraph breaks as plain LF: QTextDocument::toPlainText
// would also turn no-break spaces into spaces, which would change byte 0xA0.
QString rawText(const QPlainTextEdit& box);

}  // namespace journal_window
