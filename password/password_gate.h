#pragma once

#include "password/password_file.h"
#include "platform/host.h"

class QWidget;

namespace password {

// The password check at start-up, the first step of the journal window's load.
//
// Returns true when the load may go on: no password.dat is present, or the answer equals one of its
// passwords. Returns false when the answer was empty (Cancel) or wrong: the gate has then shown its
// message and called host.endProgram() itself, so the caller only returns at once, before it opens the
// journal or shows anything:
//
//     if (!password::PasswordGate(host, this, passwordState)) return;
//
// The password file is closed on every way out. A password.dat that is present but cannot be opened or
// read throws store::StoreError, for the window to report; the gate ends nothing in that case.
[[nodiscard]] bool PasswordGate(platform::Host& host, QWidget* parent, PasswordState& state);

}  // namespace password
