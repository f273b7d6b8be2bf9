// Delete: rebuilds the journal without the entry shown.
#include <algorithm>

#include "controls/text_box.h"
#include "journal_window/form1.h"
#include "platform/messages.h"

namespace journal_window {

void Form1::cmdDelete_Click() { DeleteEntry(); }
void Form1::mnuFileDelete_Click() { DeleteEntry(); }

void Form1::DeleteEntry() {
    if (!platform::ask(host_, this, QStringLiteral("Delete this entry?"))) {
        ui_.Text3->setFocus();
        return;
    }
    // The entry shown is not stored first: its unsaved changes go with it. Should the rebuild fail once the
    // journal is closed, the journal stays closed and the failure ends the program, so nothing writes
    // through it again. The replaced file is closed off this thread: its close frees the blocks of the
    // whole old journal, and the next command need not wait for that.
    {
        // The copy takes as long as the journal is big; the question has been answered.
        const BusyCommand busy(*this);
        journal_.remove(CurrentEntry);
        CurrentEntry = std::min(CurrentEntry, journal_.entryCount());
        ShowEntry();
    }
    ui_.Text3->setFocus();
    setCommandsEnabled(true);
}

}  // namespace journal_window
