#pragma once

#include <string>

#include "password/password_file.h"
#include "platform/host.h"

class QWidget;

namespace password {

// The journal window's password commands. A change takes effect at the next start; the run goes on as
// before. Each throws store::StoreError when password.dat cannot be created, written, closed or deleted,
// for the window's boundary to report; every file is closed on every way out.

// Asks for a new password and stores it as record 1 of password.dat, as typed: case and leading blanks
// kept, padded with blanks to 20 characters. An answer of more than 20 characters, or with a character
// outside Windows-1252, is refused with a message that says why, and nothing changes: the record could
// keep neither, and a password cut or turned into "?" would not be the one the person chose. Records
// after the first stay. Nothing of password.dat changes before the answer is in; the new file then replaces
// the old one in one step (WritePasswordFile), so the folder holds the old password or the new one at every
// instant. An empty, cancelled or blank-only answer says "Password not set!" and removes password.dat, so the
// journal then has no password. `confirm` is true for the menu item Set Password, which says that the
// password was set; the key image (Image1) sets it silently.
void SetPassword(platform::Host& host, QWidget* parent, PasswordState& state, bool confirm);

// Removes password.dat from the folder and says so, or says that no password has been set.
void DisablePassword(platform::Host& host, QWidget* parent, const std::string& folder);

}  // namespace password
