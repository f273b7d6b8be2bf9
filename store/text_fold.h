#pragma once

#include <string>
#include <string_view>

namespace store {

// What text of any script becomes in the code page: the one fold of both the journal window's text box
// (what is typed or pasted into a plain journal) and --decrypt --fold (what an encrypted journal's text
// becomes in the plain one), so that a character is kept the same way wherever it comes in.
//
// The text is composed first (Unicode's canonical composition, NFC), so that a letter followed by a
// combining mark that the code page holds as one letter (e and an acute accent) is kept as that letter.
// Then each character the code page cannot hold becomes the same letter without its mark where the code
// page has that letter (ł gives l, ź gives z, Ș gives S), or what its decomposition gives where the code
// page holds every part of it but the marks (ő gives o, ﬁ gives fi, ① gives 1); a mark with nothing to go
// on is dropped; anything else becomes "?".
//
// The Unicode data is generated (scripts/make-fold-tables) for the Unicode version of the Qt the window
// is built with, and a test holds it to Qt's own for every character.

// The canonical composition (NFC) of a text of code points.
std::u32string composedText(std::u32string_view text);

// What one character the code page does not hold is kept as, added to `out` as characters the code
// page holds: nothing for a mark, "?" where nothing else will do.
void appendFolded(char32_t ch, std::u32string& out);

}  // namespace store
