// The keys every desktop program knows, and F1's list of them. Each key runs the very command of its menu
// item (a QAction's shortcut triggers the item), so no key does anything a click does not.
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QStringList>

#include "journal_window/form1.h"
#include "platform/messages.h"

namespace journal_window {

void Form1::createKeys() {
    ui_.mnuFileNew->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    ui_.mnuFileSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    ui_.mnuFilePrint->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    ui_.mnuFileExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    ui_.mnuHelpKeys->setShortcut(QKeySequence(Qt::Key_F1));
    // Ctrl+W closes the window as its close box does: the entry is stored and the program ends.
    auto* closeWindow = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this);
    connect(closeWindow, &QShortcut::activated, this, &QWidget::close);
}

namespace {

// "Ctrl+N: New Entry" for each item of the menus that has a key, in the order of the menus.
QStringList menuKeys(const QMenuBar& bar) {
    QStringList lines;
    for (const QAction* menuAction : bar.actions()) {
        const QMenu* menu = menuAction->menu();
        if (menu == nullptr) continue;
        for (const QAction* action : menu->actions()) {
            if (action->shortcut().isEmpty()) continue;
            QString caption = action->text();
            caption.remove(QLatin1Char('&'));
            if (caption.endsWith(QStringLiteral("..."))) caption.chop(3);
            lines << action->shortcut().toString(QKeySequence::NativeText) + QStringLiteral(": ") + caption;
        }
    }
    return lines;
}

}  // namespace

// A message box, so that Escape or Enter closes it and a screen reader reads it whole as it opens, as it
// reads every message of the program.
void Form1::mnuHelpKeys_Click() {
    QStringList lines = {QStringLiteral("Keys of Wendle Journal 95"), QString()};
    lines << menuKeys(*menuBar());
    lines << QStringLiteral("Ctrl+F: Search") << QStringLiteral("F3: Search again, on from this entry")
          << QStringLiteral("Shift+F3: Search again, back from this entry")
          << QStringLiteral("Ctrl+W: Close the window (the entry is saved)")
          << QStringLiteral("Alt and the underlined letter: open a menu");
    platform::inform(host_, this, lines.join(QLatin1Char('\n')));
}

}  // namespace journal_window
