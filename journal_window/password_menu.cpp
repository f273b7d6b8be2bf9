// The password commands of the journal window. A new or removed password takes effect at the next start.
#include "journal_window/form1.h"
#include "password/password_commands.h"

namespace journal_window {

void Form1::Image1_Click() { password::SetPassword(host_, this, passwordState_, /*confirm=*/false); }

void Form1::mnuPasswordSetPassword_Click() {
    password::SetPassword(host_, this, passwordState_, /*confirm=*/true);
}

void Form1::mnuPasswordDisablePassword_Click() {
    password::DisablePassword(host_, this, platform::folderPath(host_));
}

}  // namespace journal_window
