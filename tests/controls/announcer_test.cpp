// What a screen reader is told to say, and when: a notification shown for a moment, once the event that
// gave the text has ended and while its window is active, each text once.
#include "controls/announcer.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QRadioButton>
#include <QTest>
#include <memory>

#include "controls/option_group.h"
#include "controls/status_bar.h"

namespace {

// Every showing of the announcer, with the name a screen reader reads as it comes: the showing is what
// the bridge to the accessibility bus sends as the notification's appearance.
struct Heard : QObject {
    QStringList said;
    explicit Heard(QWidget* announcer) { announcer->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) said << static_cast<QWidget*>(watched)->accessibleName();
        return false;
    }
};

// A window with a status bar that holds the announcer, shown and active as on a desktop.
struct Window {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    controls::StatusBar* bar = new controls::StatusBar(window.get());
    controls::Announcer* announcer = new controls::Announcer(bar);

    Window() { window->resize(300, 100); }
    void activate() const {
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
};

TEST(Announcer, SaysTheLastTextOfAnEventOnceItHasEnded) {
    Window w;
    w.activate();
    Heard heard(w.announcer);
    // A search shows the entry it starts on, then the one it finds: only the last is heard.
    w.announcer->announce(QStringLiteral("Entry 1 of 3"));
    w.announcer->announce(QStringLiteral("Entry 2 of 3"));
    EXPECT_TRUE(heard.said.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(heard.said, QStringList{QStringLiteral("Entry 2 of 3")});
    // The same text again is not said again; asked to, it is.
    w.announcer->announce(QStringLiteral("Entry 2 of 3"));
    QCoreApplication::processEvents();
    EXPECT_EQ(heard.said.size(), 1);
    w.announcer->announceAgain();
    QCoreApplication::processEvents();
    EXPECT_EQ(heard.said, QStringList(2, QStringLiteral("Entry 2 of 3")));
    // Hidden again at once, so that nothing of it stays to be read twice.
    EXPECT_FALSE(w.announcer->isVisible());
}

// A window that is hidden (behind the graph) or not yet shown says its text when it comes to the front,
// after its name, and a window shown again does not say it a second time.
TEST(Announcer, WaitsForItsWindowToBeActiveAndSaysNothingWhenItComesBack) {
    Window w;
    Heard heard(w.announcer);
    w.announcer->announce(QStringLiteral("Entry 3 of 3"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(heard.said.isEmpty());
    w.activate();
    QCoreApplication::processEvents();
    EXPECT_EQ(heard.said, QStringList{QStringLiteral("Entry 3 of 3")});

    w.window->hide();
    w.activate();
    QCoreApplication::processEvents();
    EXPECT_EQ(heard.said.size(), 1);
}

// Within a status bar, the announcer is a child of the bar for a screen reader, after the three panels:
// Orca says a notification inside a status bar without the word "notification".
TEST(Announcer, IsReadAsAChildOfItsStatusBar) {
    Window w;
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(w.bar);
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->childCount(), controls::StatusBar::kPanels + 1);
    QAccessibleInterface* voice = bar->child(controls::StatusBar::kPanels);
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->role(), QAccessible::Notification);
    EXPECT_EQ(bar->indexOfChild(voice), controls::StatusBar::kPanels);
    EXPECT_EQ(voice->parent()->object(), w.bar);
}

// Three options of one group in the window.
std::vector<QAbstractButton*> threeOptions(const Window& w) {
    std::vector<QAbstractButton*> options;
    for (int i = 0; i < 3; ++i) {
        auto* option = new QRadioButton(QStringLiteral("Option %1").arg(i + 1), w.window.get());
        option->setGeometry(0, 20 * i, 100, 20);
        options.push_back(option);
    }
    new controls::OptionGroup(QStringLiteral("Rate the Day"), nullptr, options);
    return options;
}

// The program chooses another option while the focus is on the one it clears, as showing another entry
// does: the focus follows the choice, so a screen reader says the rating shown, not the option cleared.
TEST(OptionGroupFocus, FollowsTheOptionTheProgramChooses) {
    Window w;
    const std::vector<QAbstractButton*> options = threeOptions(w);
    w.activate();
    options[1]->setChecked(true);
    options[1]->setFocus();
    options[2]->setChecked(true);
    EXPECT_TRUE(options[2]->hasFocus());
    // With the focus elsewhere, the choice leaves it there.
    w.bar->setFocusPolicy(Qt::StrongFocus);
    w.bar->setFocus();
    options[0]->setChecked(true);
    EXPECT_TRUE(w.bar->hasFocus());
}

// A search or F3 shows the entry it found while its dialog has only just gone, before the window is the
// active one again: the focus that the window gives back on coming to the front is the choice made, not
// the option cleared, which a screen reader would say as "not selected".
TEST(OptionGroupFocus, FollowsTheChoiceWhileItsWindowIsNotActive) {
    Window w;
    const std::vector<QAbstractButton*> options = threeOptions(w);
    w.activate();
    options[1]->setChecked(true);
    options[1]->setFocus();
    QWidget dialog;
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_FALSE(options[1]->hasFocus());
    options[2]->setChecked(true);
    EXPECT_EQ(w.window->focusWidget(), options[2]);
    dialog.hide();
    w.activate();
    EXPECT_TRUE(options[2]->hasFocus());
}

}  // namespace
