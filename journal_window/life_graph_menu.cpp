// The Life-Graph command of the journal window.
#include "journal_window/form1.h"

namespace journal_window {

void Form1::cmdLifeGraph_Click() {}

}  // namespace journal_window
