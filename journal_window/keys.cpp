// The keys every desktop program knows, and F1's list of them. Each key runs the very command of its menu
// item (a QAction's shortcut triggers the item), so no key does anything a click does not.
#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QStringList>
#include <QVBoxLayout>
#include <algorithm>

#include "journal_window/form1.h"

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

// A small window of its own, which Escape or Enter closes. A screen reader reads the list as the window
// opens, as the text of a dialog's label that labels no control, then the focused button.
void Form1::mnuHelpKeys_Click() {
    QStringList lines = {QStringLiteral("Keys of Wendle Journal 95")};
    lines << menuKeys(*menuBar());
    // The keys that no menu item shows; one a menu item shows already is listed once, by its item.
    for (const QString& line :
         {QStringLiteral("Ctrl+F: Search"), QStringLiteral("F3: Search again, on from this entry"),
          QStringLiteral("Shift+F3: Search again, back from this entry"),
          QStringLiteral("Ctrl+W: Close the window (the entry is saved)")}) {
        const QString key = line.left(line.indexOf(QStringLiteral(": ")) + 2);
        if (!std::any_of(lines.cbegin(), lines.cend(), [&](const QString& l) { return l.startsWith(key); }))
            lines << line;
    }
    lines << QStringLiteral("Alt and the underlined letter: open a menu");
    QDialog keys(this);
    keys.setObjectName(QStringLiteral("KeysWindow"));
    keys.setWindowTitle(QStringLiteral("Wendle Journal 95 - Keys"));
    auto* layout = new QVBoxLayout(&keys);
    auto* list = new QLabel(lines.join(QLatin1Char('\n')), &keys);
    list->setObjectName(QStringLiteral("KeysList"));
    list->setTextFormat(Qt::PlainText);
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &keys);
    connect(buttons, &QDialogButtonBox::rejected, &keys, &QDialog::reject);
    layout->addWidget(buttons);
    buttons->button(QDialogButtonBox::Close)->setDefault(true);
    buttons->button(QDialogButtonBox::Close)->setFocus();
    keys.exec();
    journal_.leaveIfEnded();
}

}  // namespace journal_window
