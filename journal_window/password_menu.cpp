// The password commands of the journal window.
#include "journal_window/form1.h"

namespace journal_window {

void Form1::Image1_Click() {}
void Form1::mnuPasswordSetPassword_Click() {}
void Form1::mnuPasswordDisablePassword_Click() {}

}  // namespace journal_window
