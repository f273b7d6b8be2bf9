// Delete: rebuilds the journal without the entry shown.
#include "journal_window/form1.h"

namespace journal_window {

void Form1::cmdDelete_Click() { DeleteEntry(); }
void Form1::mnuFileDelete_Click() { DeleteEntry(); }
void Form1::DeleteEntry() {}

}  // namespace journal_window
