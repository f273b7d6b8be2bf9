// While the title window waits for OK the journal window is made and drawn off the screen, so that OK only
// loads and shows it; the journal itself is not touched before OK: not locked, not read, not listed.
#include <dirent.h>
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <set>

#include "controls/command3d.h"
#include "journal/journal.h"
#include "journal_window/form3.h"
#include "tests/support/journal_window_fixture.h"

namespace {

using testing_support::journalBytes;
using testing_support::recordBytes;

std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    while (const dirent* entry = dir ? ::readdir(dir) : nullptr)
        if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
            names.insert(entry->d_name);
    if (dir) ::closedir(dir);
    return names;
}

TEST(TitleWindowWait, TheJournalIsFirstTouchedByOk) {
    testing_support::TempFolder folder;
    const std::string first = journalBytes({recordBytes("Monday", "", "first", 1)});
    testing_support::writeBytes(folder.file("entries.dat"), first);
    testing_support::ScriptedHost host(QString::fromStdString(folder.path()));
    journal_window::Form3 title(host);
    title.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&title));
    // Long enough for everything the title window does while it waits.
    for (int turn = 0; turn < 20; ++turn) QTest::qWait(10);

    // Nothing else of the program is on the screen or on the accessibility bus.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != &title) {
            EXPECT_FALSE(window->isVisible()) << window->objectName().toStdString();
        }
    }
    QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
    ASSERT_NE(application, nullptr);
    for (int i = 0; i < application->childCount(); ++i) {
        EXPECT_EQ(application->child(i)->object(), &title)
            << application->child(i)->text(QAccessible::Name).toStdString();
    }
    // The folder is free and as it was.
    {
        journal::Journal other;
        EXPECT_TRUE(other.lock(folder.path())) << "the title window holds the journal's lock";
    }
    EXPECT_EQ(namesIn(folder.path()), std::set<std::string>{"entries.dat"});
    EXPECT_EQ(testing_support::readBytes(folder.file("entries.dat")), first);

    // A journal that changes while the title window waits (a restored backup, say) is the one OK opens.
    testing_support::writeBytes(folder.file("entries.dat"),
                                journalBytes({recordBytes("Monday", "", "first", 1),
                                              recordBytes("Tuesday", "", "restored newest", 2)}));
    QTest::mouseClick(title.findChild<controls::Command3D*>(QStringLiteral("SSCommand1")), Qt::LeftButton);
    QCoreApplication::processEvents();
    journal_window::Form1* form = title.journalWindow();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->currentEntry(), 2);
    EXPECT_EQ(form->findChild<QPlainTextEdit*>(QStringLiteral("Text3"))->toPlainText(),
              QStringLiteral("restored newest"));
}

}  // namespace
