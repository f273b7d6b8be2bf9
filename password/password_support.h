#pragma once

#include <QString>
#include <string>

#include "platform/host.h"

class QWidget;

namespace password {

// What the gate and the password commands share beyond the file itself.

// A typed text as the bytes a password record holds, one Windows-1252 byte per character (a surrogate
// pair is one character). A character the code page cannot hold becomes "?".
std::string codePageBytes(const QString& text);

}  // namespace password
