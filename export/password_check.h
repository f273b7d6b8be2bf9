#pragma once

#include <string>

namespace journal_export {

// The password gate of the program, without its window.
//
// `typed` is what the user typed, as UTF-8. It is put into the code page as the program stores a typed
// password (a character the code page lacks becomes "?"), upper-cased and compared, untrimmed, with each
// record of password.dat trimmed of its spaces and upper-cased; any record may match. A password.dat too
// short to count one record accepts nothing. Throws store::StoreError for a password.dat that cannot be
// read.
bool passwordMatches(const std::string& folder, const std::string& typed);

// Reads one line without echo from the terminal (/dev/tty) after a prompt on it. Returns false when there
// is no terminal to ask on. The terminal's settings come back also when the user breaks off with Ctrl+C.
bool askPasswordOnTerminal(std::string& answer);

// Reads one line from standard input; its line feed (and a carriage return before it) is not part of it.
void readPasswordLine(int fd, std::string& answer);

// Overwrites the text before it is given back, so that no copy of a password lingers in freed memory.
void forget(std::string& secret);

}  // namespace journal_export
