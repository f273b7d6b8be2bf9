// Next, Previous, New Entry and Save.
#include "controls/text_box.h"

#include "controls/clickable_image.h"
#include "controls/command3d.h"
#include "journal_window/date_text.h"
#include "journal_window/form1.h"
#include "journal_window/record_text.h"
#include "platform/messages.h"
#include "store/fixed_text.h"

namespace journal_window {

void Form1::cmdNext_Click() {
    if (CurrentEntry == journal_.entryCount()) {
        // Nothing is stored here: what was typed stays in the window until a later store.
        host_.beep();
        platform::warn(host_, this, QStringLiteral("No entries after this one!"));
    } else {
        StoreEntry();
        ++CurrentEntry;
        ShowEntry();
    }
    ui_.cmdNext->setFocus();
}

void Form1::cmdPrevious_Click() {
    if (CurrentEntry == 1) {
        host_.beep();
        platform::warn(host_, this, QStringLiteral("No entries prior to this one."));
    } else {
        StoreEntry();
        --CurrentEntry;
        ShowEntry();
    }
    ui_.cmdPrevious->setFocus();
}

void Form1::cmdAdd_Click() { NewEntry(); }
void Form1::mnuFileNew_Click() { NewEntry(); }

void Form1::NewEntry() {
    // Stores the entry shown, which also leaves its rating in EntryBuffer for the new entry to carry.
    StoreEntry();
    // Moving and adding by the controls wait for a Save; the menu items stay usable.
    setCommandsEnabled(false);
    // One reading of the clock for both stamps, so that a new entry made at midnight never carries the
    // weekday of one day and the date of the next.
    const QDateTime now = host_.now();
    if (journal_.holdsText()) {
        stampNewTextEntry(now);
        ShowEntry();
        ui_.Text3->setFocus();
        return;
    }
    store::putFixedText(EntryBuffer.DayName, fieldFromText(stampWeekdayText(now)));
    store::putFixedText(EntryBuffer.DateText, fieldFromText(stampDateText(now)));
    store::putFixedText(EntryBuffer.EntryText, {});
    CurrentEntry = journal_.append(EntryBuffer);
    ShowEntry();
    ui_.Text3->setFocus();
}

void Form1::cmdSave_Click() { SaveEntry(); }
void Form1::mnuFileSave_Click() { SaveEntry(); }

void Form1::SaveEntry() {
    fillAndWriteEntry();
    platform::inform(host_, this, QStringLiteral("Entry Saved"));
    ui_.cmdSave->setEnabled(false);
    setCommandsEnabled(true);
}

}  // namespace journal_window
