// The password as the journal window uses it: the gate as the first step of the load, and the three
// commands wired to the key image and the menu.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>

#include <QAction>
#include <QCoreApplication>
#include <QTest>

#include "controls/clickable_image.h"
#include "journal_window/form1.h"
#include "journal_window/form3.h"
#include "store/sys_calls.h"
#include "tests/support/fault_injection.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scripted_host.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testing_support;
using journal_window::Form1;

const std::string kSecret = std::string("Lilac") + std::string(15, ' ');

TEST(PasswordAtStartUp, RightAnswerInOtherCaseOpensTheJournal) {
    TempFolder folder;
    writeBytes(folder.file("password.dat"), kSecret);
    ScriptedHost host(QString::fromStdString(folder.path()));
    host.expectInput("Enter password:", "LILAC");
    Form1 form(host);
    EXPECT_TRUE(form.Load());
    EXPECT_FALSE(host.ended());
    EXPECT_TRUE(host.scriptDone());
    EXPECT_EQ(readBytes(folder.file("entries.dat")).size(), 6057u);
}

TEST(PasswordAtStartUp, WrongOrEmptyAnswerEndsBeforeTheJournalIsOpened) {
    struct Case {
        const char* name;
        QString answer;
        QString message;
    } const cases[] = {
        {"wrong", "lilacs", "Password INCORRECT!"},
        {"cancelled", "", "Sorry, you must enter a password"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        writeBytes(folder.file("password.dat"), kSecret);
        const std::string journal = recordBytes("Monday", "March 02, 2026", "kept", 4);
        writeBytes(folder.file("entries.dat"), journal);
        struct stat before {};
        ASSERT_EQ(stat(folder.file("entries.dat").c_str(), &before), 0);

        ScriptedHost host(QString::fromStdString(folder.path()));
        host.expectInput("Enter password:", c.answer).expectMessage(c.message);
        journal_window::Form3 title(host);
        title.show();
        QTest::mouseClick(title.findChild<QWidget*>("SSCommand1"), Qt::LeftButton);
        QCoreApplication::processEvents();

        EXPECT_TRUE(host.ended());
        // A refused password is the gate doing its work, not a failure: the status stays 0.
        EXPECT_EQ(host.exitStatus(), 0);
        EXPECT_TRUE(host.scriptDone());
        EXPECT_FALSE(title.isVisible()) << "the title window is gone before the password is asked for";
        ASSERT_NE(title.journalWindow(), nullptr);
        EXPECT_FALSE(title.journalWindow()->isVisible());
        EXPECT_EQ(readBytes(folder.file("entries.dat")), journal);
        struct stat after {};
        ASSERT_EQ(stat(folder.file("entries.dat").c_str(), &after), 0);
        EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    }
}

TEST(PasswordAtStartUp, NoJournalIsCreatedWhenTheGateRefuses) {
    TempFolder folder;
    writeBytes(folder.file("password.dat"), kSecret);
    ScriptedHost host(QString::fromStdString(folder.path()));
    host.expectInput("Enter password:", "nope").expectMessage("Password INCORRECT!");
    Form1 form(host);
    EXPECT_FALSE(form.Load());
    EXPECT_FALSE(fileExists(folder.file("entries.dat")));
}

TEST(PasswordCommands, KeyImageAndMenuItemsReachTheFile) {
    TempFolder folder;
    ScriptedHost host(QString::fromStdString(folder.path()));
    Form1 form(host);
    ASSERT_TRUE(form.Load());
    form.show();

    host.expectInput("Enter new password", "Lilac");
    QTest::mouseClick(form.findChild<controls::ClickableImage*>("Image1"), Qt::LeftButton);
    EXPECT_EQ(readBytes(folder.file("password.dat")), kSecret);

    host.expectInput("Enter new password", "Rose")
        .expectMessage("Password set. It will be asked for the next time Wendle Journal starts.");
    form.findChild<QAction*>("mnuPasswordSetPassword")->trigger();
    EXPECT_EQ(readBytes(folder.file("password.dat")), std::string("Rose") + std::string(16, ' '));

    host.expectMessage("Password disabled.");
    form.findChild<QAction*>("mnuPasswordDisablePassword")->trigger();
    EXPECT_FALSE(fileExists(folder.file("password.dat")));
    EXPECT_TRUE(host.scriptDone());
    EXPECT_FALSE(host.ended());
}

TEST(PasswordCommands, FileThatCannotBeWrittenIsReportedAndEndsTheProgram) {
    TempFolder folder;
    ScriptedHost host(QString::fromStdString(folder.path()));
    Form1 form(host);
    ASSERT_TRUE(form.Load());
    // A full disk: the new password file cannot be written.
    ScopedSysCalls restore;
    testing_support::failEveryWrite<ENOSPC>();
    host.expectInput("Enter new password", "Lilac")
        .expectMessage(QString::fromStdString("Wendle Journal 95 cannot write " +
                                              folder.file("password.tmp") + ": No space left on device."));
    form.findChild<QAction*>("mnuPasswordSetPassword")->trigger();
    EXPECT_TRUE(host.ended());
    EXPECT_EQ(host.exitStatus(), 1);
    EXPECT_TRUE(host.scriptDone());
    EXPECT_EQ(host.dialogs().back().icon, platform::MessageIcon::Critical);
}

}  // namespace
