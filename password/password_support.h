#pragma once

#include <QString>
#include <optional>
#include <string>

#include "platform/host.h"

class QWidget;

namespace password {

// What the gate and the password commands share beyond the file itself.

// The host's folder as the file system spells it.
std::string folderPath(platform::Host& host);

// A message box of the password protection: the application title, no icon, OK. Its text is one of
// our fixed sentences; a password never goes into a message or a title.
void showPasswordMessage(platform::Host& host, QWidget* parent, const QString& text);

// A typed text as the bytes a password record holds, one Windows-1252 byte per character (a surrogate
// pair is one character). A character the code page cannot hold becomes "?".
std::string codePageBytes(const QString& text);

// The same, but empty when some character cannot be held: such a text equals no stored password,
// not even one with a "?" in that place.
std::optional<std::string> exactCodePageBytes(const QString& text);

}  // namespace password
