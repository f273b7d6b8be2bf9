// Delete: rebuilds the journal without the entry shown.
#include <QTimer>
#include <algorithm>
#include <memory>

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
    // through it again.
    auto replaced = std::make_shared<store::RetiredJournal>();
    {
        // The copy takes as long as the journal is big; the question has been answered.
        const BusyCommand busy(*this);
        *replaced = journal_.remove(CurrentEntry);
        CurrentEntry = std::min(CurrentEntry, journal_.entryCount());
        ShowEntry();
    }
    ui_.Text3->setFocus();
    setCommandsEnabled(true);
    // Closing the replaced file frees its blocks, which takes long on a large journal. The window's paint
    // is posted by now, and the events posted are handled before a timer runs, so the person sees the new
    // entry first. (A single-shot of no delay would be posted as an event itself, ahead of the paint.)
    // Should the window go before the timer, the timer goes with it and the file is closed then.
    auto* closeLater = new QTimer(this);
    closeLater->setSingleShot(true);
    connect(closeLater, &QTimer::timeout, this, [closeLater, replaced] {
        replaced->close();
        closeLater->deleteLater();
    });
    closeLater->start(0);
}

}  // namespace journal_window
