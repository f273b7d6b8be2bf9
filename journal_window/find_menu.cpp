// The Find menu: Find All, the search again on or back, Go to Date, Tags and Statistics. Go to Date and
// Statistics are windows over the journal's day index, modal to the journal window, which give the focus
// back where it was when they close.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

#include "controls/announcer.h"
#include "controls/text_box.h"
#include "journal_window/find_windows.h"
#include "journal_window/form1.h"
#include "journal_window/go_to_date.h"
#include "journal_window/record_text.h"
#include "journal_window/sealed_text.h"
#include "journal_window/statistics_window.h"

namespace journal_window {

void createFindMenu(QMenuBar& bar, Form1Controls& c) {
    c.mnuFind = bar.addMenu(QStringLiteral("F&ind"));
    c.mnuFind->setObjectName(QStringLiteral("mnuFind"));
    auto item = [&c](const char* name, const QString& caption, const QKeySequence& keys = {}) {
        QAction* action = c.mnuFind->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(keys);
        return action;
    };
    c.mnuFindFindAll = item("mnuFindFindAll", QStringLiteral("Find &All..."),
                            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    // F3 and Shift+F3 are the journal window's own keys (form1.cpp), which work without the menu: the
    // items show them and run the same commands, and take them only while the menu itself is open, so
    // that no key has two owners in the window.
    c.mnuFindFindNext = item("mnuFindFindNext", QStringLiteral("Find &Next"), QKeySequence(Qt::Key_F3));
    c.mnuFindFindPrevious =
        item("mnuFindFindPrevious", QStringLiteral("Find &Previous"), QKeySequence(Qt::SHIFT | Qt::Key_F3));
    for (QAction* action : {c.mnuFindFindNext, c.mnuFindFindPrevious})
        action->setShortcutContext(Qt::WidgetShortcut);
    c.mnuFindGoToDate =
        item("mnuFindGoToDate", QStringLiteral("&Go to Date..."), QKeySequence(Qt::CTRL | Qt::Key_G));
    c.mnuFindTags = item("mnuFindTags", QStringLiteral("&Tags..."));
    c.mnuFindStatistics = item("mnuFindStatistics", QStringLiteral("&Statistics..."));
}

// Stored first, as the search stores, so that what was typed is in the journal the windows read.
void Form1::mnuFindFindAll_Click() {
    StoreEntry();
    openFindAll(*this);
}

void Form1::mnuFindTags_Click() {
    StoreEntry();
    openTags(*this);
}

void Form1::showFoundEntry(int32_t n) {
    runWindowEvent([this, n] {
        if (n < 1 || n > journal_.entryCount()) return;
        // As Next moves: what was typed is stored before another entry is shown.
        StoreEntry();
        CurrentEntry = n;
        ShowEntry();
        ui_.announcer->announceAgain();
    });
}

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
