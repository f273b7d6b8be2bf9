// The windows worked from the keyboard alone, with key events delivered to the window as the window
// system delivers them: the tab cycle, leaving the text box, Ctrl+F for the search, F3 and Shift+F3 for
// the next and previous entry that holds its text, and Escape in the graph window.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <memory>

#include "graph/form2.h"
#include "journal_window/form1.h"
#include "store/fixed_text.h"
#include "tests/support/journal_window_fixture.h"

namespace {

using testing_support::recordBytes;

class KeyboardTest : public testing_support::JournalTest {
protected:
    // Opens the journal window over `records`, shown and active, as a desktop gives it the keyboard.
    void open(std::initializer_list<std::string> records) {
        writeJournal(testing_support::journalBytes(records));
        form_ = start();
        form_->show();
        activate(form_.get());
    }

    static void activate(QWidget* window) {
        window->activateWindow();
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }

    // A key pressed and released on the active window: it reaches the control with the focus, unless a
    // shortcut takes it first.
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* window = QApplication::activeWindow();
        ASSERT_NE(window, nullptr);
        QTest::keyClick(window->windowHandle(), key, modifiers);
    }

    static QString focused() {
        QWidget* widget = QApplication::focusWidget();
        return widget ? widget->objectName() : QStringLiteral("(none)");
    }

    QPlainTextEdit* text3() const { return control<QPlainTextEdit>(*form_, "Text3"); }

    // Into the text box at the end of its text, as a click and Ctrl+End put the cursor.
    void intoText3() {
        QTest::mouseClick(text3()->viewport(), Qt::LeftButton);
        press(Qt::Key_End, Qt::ControlModifier);
        ASSERT_EQ(focused(), QStringLiteral("Text3"));
    }

    std::unique_ptr<journal_window::Form1> form_;
};

// The focus goes round the controls that take it in the layout's order, forward with Tab and back with
// Shift+Tab. The five rating buttons are one stop: Tab enters the group at the rating that is chosen and
// the arrow keys move within it.
TEST_F(KeyboardTest, TabGoesRoundTheTabStopsInTheLayoutsOrder) {
    open({recordBytes("Monday", "March 02, 2026", "First", 5),
          recordBytes("Monday", "March 02, 2026", "Second", 3)});
    intoText3();
    const QStringList forward = {QStringLiteral("cmdPrevious"), QStringLiteral("cmdNext"),
                                 QStringLiteral("Option3"), QStringLiteral("cmdLifeGraph"),
                                 QStringLiteral("Text3")};
    QStringList visited;
    for (qsizetype i = 0; i < forward.size(); ++i) {
        press(Qt::Key_Tab);
        visited << focused();
    }
    EXPECT_EQ(visited, forward);

    QStringList back;
    for (qsizetype i = 0; i < forward.size(); ++i) {
        press(Qt::Key_Tab, Qt::ShiftModifier);
        back << focused();
    }
    EXPECT_EQ(back, (QStringList{QStringLiteral("cmdLifeGraph"), QStringLiteral("Option3"),
                                 QStringLiteral("cmdNext"), QStringLiteral("cmdPrevious"),
                                 QStringLiteral("Text3")}));
    EXPECT_EQ(text3()->toPlainText(), QStringLiteral("Second"));
}

// Tab and Shift+Tab leave the text box and type nothing into it; a tab that the entry already holds, or
// that comes in a paste, stays in the text and in the record.
TEST_F(KeyboardTest, TabLeavesTheTextBoxAndKeepsTheTabsOfTheText) {
    open({recordBytes("Monday", "March 02, 2026", "Kept\ttab", 4)});
    intoText3();
    QGuiApplication::clipboard()->setText(QStringLiteral("\tpasted"));
    press(Qt::Key_V, Qt::ControlModifier);
    press(Qt::Key_Tab);
    EXPECT_EQ(focused(), QStringLiteral("cmdPrevious"));
    text3()->setFocus();
    press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(focused(), QStringLiteral("cmdLifeGraph"));
    EXPECT_EQ(text3()->toPlainText(), QStringLiteral("Kept\ttab\tpasted"));

    host_.expectMessage(QStringLiteral("Entry Saved"));
    control<QAction>(*form_, "mnuFileSave")->trigger();
    EXPECT_EQ(store::trimSpaces(testing_support::storedText(journal(), 1)), "Kept\ttab\tpasted");
}

// Ctrl+F runs the search as the magnifier's click does, wherever the focus is, and adds nothing to the
// menus of the old program (the Find menu has keys of its own).
TEST_F(KeyboardTest, CtrlFOpensTheSearch) {
    open({recordBytes("Monday", "March 02, 2026", "Only", 1)});
    const QString prompt = QStringLiteral("Enter text to search for");
    size_t shown = 0;
    for (const char* from : {"Text3", "cmdNext"}) {
        SCOPED_TRACE(from);
        control<QWidget>(*form_, from)->setFocus();
        host_.expectInput(prompt, QString());
        press(Qt::Key_F, Qt::ControlModifier);
        ASSERT_EQ(host_.dialogs().size(), ++shown);
        EXPECT_EQ(host_.dialogs().back().text, prompt);
        EXPECT_EQ(host_.dialogs().back().title, QStringLiteral("Search"));
    }
    EXPECT_TRUE(host_.scriptDone());
    // No menu item takes Ctrl+F, and the Find menu's F3 items take their key only while the menu is open,
    // so that F3 keeps one owner.
    for (const QAction* action : form_->findChildren<QAction*>()) {
        EXPECT_NE(action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F))
            << action->objectName().toStdString();
        if (!action->shortcut().isEmpty() && action->shortcut()[0].key() == Qt::Key_F3) {
            EXPECT_EQ(action->shortcutContext(), Qt::WidgetShortcut) << action->objectName().toStdString();
        }
    }
}

// F3 follows the last search's text on through the journal, Shift+F3 back, each time to the nearest entry
// that holds it by the search's own rules (any letter case), and past the last one says it is not found
// and stays where it is.
TEST_F(KeyboardTest, F3AndShiftF3FollowTheLastSearchEntryByEntry) {
    open({recordBytes("Monday", "March 02, 2026", "Rain at dawn", 5),
          recordBytes("Tuesday", "March 03, 2026", "Sun", 4),
          recordBytes("Wednesday", "March 04, 2026", "More rain", 3),
          recordBytes("Thursday", "March 05, 2026", "Dry", 2),
          recordBytes("Friday", "March 06, 2026", "RAIN again", 1)});
    const QString notFound = QStringLiteral("Text : RAIN not found!");
    host_.expectInput(QStringLiteral("Enter text to search for"), QStringLiteral("rAin"));
    press(Qt::Key_F, Qt::ControlModifier);
    ASSERT_EQ(form_->currentEntry(), 1);

    struct Step {
        Qt::KeyboardModifiers modifiers;
        int32_t shown;  // the entry shown afterwards
        bool message;   // the not-found message came
    };
    const Step steps[] = {{Qt::NoModifier, 3, false},    {Qt::NoModifier, 5, false},
                          {Qt::NoModifier, 5, true},     {Qt::ShiftModifier, 3, false},
                          {Qt::ShiftModifier, 1, false}, {Qt::ShiftModifier, 1, true}};
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << (step.modifiers ? "Shift+F3" : "F3") << " to " << step.shown);
        const size_t dialogs = host_.dialogs().size();
        if (step.message) host_.expectMessage(notFound);
        press(Qt::Key_F3, step.modifiers);
        EXPECT_EQ(form_->currentEntry(), step.shown);
        EXPECT_EQ(form_->windowTitle(), QStringLiteral("Wendle Journal Entry  %1/ 5").arg(step.shown));
        EXPECT_EQ(host_.dialogs().size(), dialogs + (step.message ? 1 : 0));
    }
    EXPECT_TRUE(host_.scriptDone());
    EXPECT_EQ(shownText(*form_), QStringLiteral("Rain at dawn"));
}

// What was typed into the entry shown is stored before F3 looks on, whether or not it finds an entry; the
// text typed is tested too.
TEST_F(KeyboardTest, F3StoresWhatWasTypedFirst) {
    open({recordBytes("Monday", "March 02, 2026", "Snow", 5),
          recordBytes("Monday", "March 02, 2026", "Sun", 4),
          recordBytes("Monday", "March 02, 2026", "Snow again", 3)});
    host_.expectInput(QStringLiteral("Enter text to search for"), QStringLiteral("snow"));
    press(Qt::Key_F, Qt::ControlModifier);
    ASSERT_EQ(form_->currentEntry(), 1);
    intoText3();
    QTest::keyClicks(text3(), QStringLiteral(" fell"));
    press(Qt::Key_F3);
    EXPECT_EQ(form_->currentEntry(), 3);
    EXPECT_EQ(store::trimSpaces(testing_support::storedText(journal(), 1)), "Snow fell");

    intoText3();
    QTest::keyClicks(text3(), QStringLiteral(", then snow"));
    host_.expectMessage(QStringLiteral("Text : SNOW not found!"));
    press(Qt::Key_F3);
    EXPECT_EQ(form_->currentEntry(), 3);
    EXPECT_EQ(shownText(*form_), QStringLiteral("Snow again, then snow"));
    EXPECT_EQ(store::trimSpaces(testing_support::storedText(journal(), 3)), "Snow again, then snow");
    EXPECT_TRUE(host_.scriptDone());
}

// Before any search F3 and Shift+F3 ask for the text, as the search does, and what is typed there is the
// text they then follow; an empty answer leaves nothing to follow.
TEST_F(KeyboardTest, F3BeforeAnySearchAsksForTheText) {
    open({recordBytes("Monday", "March 02, 2026", "Dry", 5),
          recordBytes("Monday", "March 02, 2026", "Wet", 4),
          recordBytes("Monday", "March 02, 2026", "Dry again", 3)});
    const QString prompt = QStringLiteral("Enter text to search for");
    host_.expectInput(prompt, QString());
    press(Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(form_->currentEntry(), 3);
    host_.expectInput(prompt, QStringLiteral("dry"));
    press(Qt::Key_F3);
    EXPECT_EQ(form_->currentEntry(), 1);
    press(Qt::Key_F3);
    EXPECT_EQ(form_->currentEntry(), 3);
    EXPECT_TRUE(host_.scriptDone());
}

// Each usual key runs its menu item's command from the text box, where a person types: Ctrl+S saves what
// was typed and says so, Ctrl+N adds an entry, F1 lists the keys of the menus and the others, Ctrl+Q and
// Ctrl+W store the entry and end the program.
TEST_F(KeyboardTest, TheUsualKeysRunTheirMenuCommands) {
    const std::string first = recordBytes("Monday", "March 02, 2026", "First", 5);
    const QString keys = QStringLiteral(
        "Keys of Wendle Journal 95\nCtrl+N: New Entry\nCtrl+S: Save Entry\nCtrl+P: Print\nCtrl+Q: Exit\n"
        "Ctrl+Shift+F: Find All\nF3: Find Next\nShift+F3: Find Previous\nCtrl+G: Go to Date\nF7: Check "
        "Spelling\n"
        "F1: Keys\n"
        "Ctrl+F: Search\nCtrl+W: Close the window (the entry is saved)\n"
        "Alt and the underlined letter: open a menu");
    open({first});
    intoText3();
    QTest::keyClicks(text3(), " typed");
    host_.expectMessage(QStringLiteral("Entry Saved"));
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(journal(), recordBytes("Monday", "March 02, 2026", "First typed", 5));
    bool listed = false;
    QTimer::singleShot(0, [&] {
        QWidget* window = QApplication::activeModalWidget();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Wendle Journal 95 - Keys"));
        const auto* list = window->findChild<QLabel*>(QStringLiteral("KeysList"));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->text(), keys);
        listed = true;
        QTest::keyClick(window, Qt::Key_Escape);
        EXPECT_FALSE(window->isVisible()) << "Escape left the list of keys open";
        if (window->isVisible()) window->close();
    });
    press(Qt::Key_F1);
    EXPECT_TRUE(listed);
    EXPECT_TRUE(host_.scriptDone());
    // The offscreen platform gives the journal window back no activation of its own, as a desktop does.
    activate(form_.get());
    press(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(form_->currentEntry(), 2);
    EXPECT_EQ(focused(), QStringLiteral("Text3"));

    for (const Qt::Key key : {Qt::Key_Q, Qt::Key_W}) {
        SCOPED_TRACE(key == Qt::Key_Q ? "Ctrl+Q" : "Ctrl+W");
        form_.reset();
        writeJournal(first);
        open({first});
        intoText3();
        QTest::keyClicks(text3(), " kept");
        press(key, Qt::ControlModifier);
        EXPECT_TRUE(host_.ended());
        EXPECT_EQ(journal(), recordBytes("Monday", "March 02, 2026", "First kept", 5));
    }
}

// Escape in the graph window closes it as Exit Graph does: the journal window is back.
TEST_F(KeyboardTest, EscapeClosesTheGraphWindow) {
    open({recordBytes("Monday", "March 02, 2026", "1", 5), recordBytes("Monday", "March 02, 2026", "2", 4),
          recordBytes("Monday", "March 02, 2026", "3", 3), recordBytes("Monday", "March 02, 2026", "4", 2),
          recordBytes("Monday", "March 02, 2026", "5", 1), recordBytes("Monday", "March 02, 2026", "6", 5)});
    // Life-Graph from the keyboard too: Shift+Tab from the text box, then the space bar.
    intoText3();
    press(Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(focused(), QStringLiteral("cmdLifeGraph"));
    press(Qt::Key_Space);
    auto* graph = qobject_cast<graph::Form2*>(QApplication::activeWindow());
    if (graph == nullptr) {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<graph::Form2*>(window); found && found->isVisible()) graph = found;
        }
        ASSERT_NE(graph, nullptr);
        activate(graph);
    }
    EXPECT_FALSE(form_->isVisible());
    QPointer<graph::Form2> alive(graph);
    press(Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    EXPECT_TRUE(form_->isVisible());
}

}  // namespace
