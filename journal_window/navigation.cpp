// Next, Previous, New Entry and Save.
#include "journal_window/form1.h"

namespace journal_window {

void Form1::cmdNext_Click() {}
void Form1::cmdPrevious_Click() {}
void Form1::cmdAdd_Click() { NewEntry(); }
void Form1::mnuFileNew_Click() { NewEntry(); }
void Form1::NewEntry() {}
void Form1::cmdSave_Click() { SaveEntry(); }
void Form1::mnuFileSave_Click() { SaveEntry(); }
void Form1::SaveEntry() {}

}  // namespace journal_window
