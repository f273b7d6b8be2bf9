// The Find menu: Find All, the search again on or back, Go to Date, Tags and Statistics.
#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "controls/announcer.h"
#include "journal_window/find_windows.h"
#include "journal_window/form1.h"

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

void Form1::mnuFindGoToDate_Click() { openGoToDate(*this); }
void Form1::mnuFindStatistics_Click() { openStatistics(*this); }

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

}  // namespace journal_window
