// Statistics: not built yet; the menu item does nothing.
#include "journal_window/find_windows.h"

namespace journal_window {

void openStatistics(Form1& /*journalWindow*/) {}

}  // namespace journal_window
