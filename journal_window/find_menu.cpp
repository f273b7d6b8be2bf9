// Go to Date and Statistics, of the Find menu: windows over the journal's day index, modal to the journal
// window, which give the focus back where it was when they close.
#include <QLabel>

#include "controls/announcer.h"
#include "controls/text_box.h"
#include "journal_window/find_windows.h"
#include "journal_window/form1.h"
#include "journal_window/go_to_date.h"
#include "journal_window/record_text.h"
#include "journal_window/sealed_text.h"
#include "journal_window/statistics_window.h"

namespace journal_window {

void Form1::mnuFindGoToDate_Click() {
    // Stored first, as a move stores the entry it leaves, so that the calendar shows the entry's rating as
    // the window shows it.
    StoreEntry();
    const journal::DayIndex* index = nullptr;
    {
        // The first time only, the index is built by a pass over the journal.
        const BusyCommand busy(*this);
        index = &journal_.dayIndex();
    }
    const int32_t shownDay = index->dayOf(CurrentEntry);
    auto* window = new GoToDate(*index, host_.now().date(),
                                shownDay == journal::kNoDay ? QDate() : dateOfDay(shownDay), this);
    connect(window, &GoToDate::entryChosen, this, [this](int32_t entry) {
        chosenEntry_ = entry;
        runEvent(&Form1::GoToDate_Chosen);
    });
    openFindWindow(window, this);
}

void Form1::GoToDate_Chosen() {
    // As Next does: what was typed is stored before another entry takes the window.
    StoreEntry();
    CurrentEntry = chosenEntry_;
    ShowEntry();
    // Said even when the entry chosen is the one that was shown.
    ui_.announcer->announceAgain();
}

void Form1::mnuFindStatistics_Click() {
    StoreEntry();
    journal::JournalTally tally;
    {
        const BusyCommand busy(*this);
        tally = journal_.tally();
    }
    // Counted as the text box's limit counts it: a line break takes two of the 6000, and in the code page
    // every character one byte.
    const QString text = rawText(*ui_.Text3);
    const qsizetype held = journal_.holdsText() ? sealedLength(text) : storedLength(text);
    const QString holds = entryHoldsText(CurrentEntry, held);
    ui_.Label1->setText(holds);
    openFindWindow(new StatisticsWindow(tally, journal_.dayIndex(), host_.now().date(), holds, this), this);
}

}  // namespace journal_window
