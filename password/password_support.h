#pragma once

#include <QString>
#include <string>

#include "platform/host.h"

class QWidget;

namespace password {

// What the gate and the password commands share beyond the file itself.

// A message box of the password protection: the application title, no icon, OK. Its text is one of
// our fixed sentences; a password never goes into a message or a title.
void showPasswordMessage(platform::Host& host, QWidget* parent, const QString& text);

// A typed text as the bytes a password record holds, one Windows-1252 byte per character (a surrogate
// pair is one character). A character the code page cannot hold becomes "?".
std::string codePageBytes(const QString& text);

}  // namespace password
