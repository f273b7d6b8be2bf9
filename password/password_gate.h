#pragma once

#include <functional>
#include <optional>
#include <string>

#include "password/password_file.h"
#include "platform/host.h"
#include "sealed/secret_key.h"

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

// Runs `work` (the slow derivation of a key from the password) while the event loop still answers, and
// returns once it has finished; the caller puts up the busy cursor around it.
using RunAside = std::function<void(const std::function<void()>& work)>;

// The gate of a sealed journal (entries.sealed in `folder`): the same question as PasswordGate, any
// password of any length and script, taken as its UTF-8 bytes, which open the journal's key from the
// file's header. Gives the key, or nothing once the gate has told why not and ended the program: an
// empty answer and a wrong password as PasswordGate ends, a header that is damaged, cut short, of a later
// version or of no sealed journal each with a message of its own that names the file and says nothing
// was changed. Nothing of the folder is ever written. The password's copies that the gate holds are
// wiped once the key is derived. A file that cannot be read throws store::StoreError.
std::optional<sealed::JournalKey> SealedGate(platform::Host& host, QWidget* parent, const std::string& folder,
                                             const RunAside& runAside);

}  // namespace password
