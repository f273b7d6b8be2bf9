// Search: the first entry, counted from entry 1, whose text matches.
#include "journal_window/form1.h"

namespace journal_window {

void Form1::cmdSearch_Click() {}

}  // namespace journal_window
