// Encrypt Journal... in the journal window's password menu: asked twice, refused without changing a file
// where the answers do not do, and otherwise the journal sealed under the window's own lock.
#include <gtest/gtest.h>

#include <QAction>
#include <cerrno>

#include "journal_window/form1.h"
#include "store/sys_calls.h"
#include "tests/support/fault_injection.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scripted_host.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testing_support;
using journal_window::Form1;

const QString kFirst = QStringLiteral("Enter a password for the encrypted journal");
const QString kAgain = QStringLiteral("Enter the same password again");

TEST(EncryptJournal, AnswersThatDoNotDoChangeNothing) {
    struct Case {
        const char* name;
        QString first;
        QString again;  // not asked where null
        QString told;
        bool withPasswordFile;
    } const cases[] = {
        {"cancelled", "", QString(), "Journal not encrypted. An encrypted journal needs a password.", false},
        {"blanks only", "   ", QString(), "Journal not encrypted. An encrypted journal needs a password.",
         false},
        {"the two differ", "Тихая река", "Тихая рекa", "Journal not encrypted. The two passwords differ.",
         false},
        {"not the password the journal has", "Rose", "Rose",
         "Journal not encrypted. The journal has a password, and is encrypted only under that same password: "
         "type it at both prompts, and change it afterwards with Set Password. Nothing was changed.",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string journal = recordBytes("Monday", "March 02, 2026", "A walk by the river", 4);
        writeBytes(folder.file("entries.dat"), journal);
        if (c.withPasswordFile) writeBytes(folder.file("password.dat"), "Lilac" + std::string(15, ' '));
        ScriptedHost host(QString::fromStdString(folder.path()));
        if (c.withPasswordFile) host.expectInput("Enter password:", "Lilac");
        Form1 form(host);
        ASSERT_TRUE(form.Load());
        QAction* item = form.findChild<QAction*>("mnuPasswordEncryptJournal");
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->isEnabled());

        host.expectInput(kFirst, c.first);
        if (!c.again.isNull()) host.expectInput(kAgain, c.again);
        host.expectMessage(c.told);
        item->trigger();
        EXPECT_TRUE(host.scriptDone());
        EXPECT_FALSE(host.ended());
        EXPECT_EQ(readBytes(folder.file("entries.dat")), journal);
        EXPECT_FALSE(fileExists(folder.file("entries.sealed")));
        EXPECT_TRUE(item->isEnabled());
    }
}

// A full disk while the encrypted journal is written: the failure names the file and the reason, the
// program ends as after any failure of the file system, and the plain journal is as it was.
TEST(EncryptJournal, AFullDiskIsToldAndLeavesThePlainJournal) {
    TempFolder folder;
    const std::string journal = recordBytes("Monday", "March 02, 2026", "A walk by the river", 4);
    writeBytes(folder.file("entries.dat"), journal);
    ScriptedHost host(QString::fromStdString(folder.path()));
    Form1 form(host);
    ASSERT_TRUE(form.Load());
    ScopedSysCalls restore;
    testing_support::failEveryWrite<ENOSPC>();
    host.expectInput(kFirst, "Тихая река")
        .expectInput(kAgain, "Тихая река")
        .expectMessage(QString::fromStdString("Wendle Journal 95 cannot write " +
                                              folder.file("entries.sealed.partial") +
                                              ": No space left on device."));
    form.findChild<QAction*>("mnuPasswordEncryptJournal")->trigger();
    EXPECT_TRUE(host.scriptDone());
    EXPECT_TRUE(host.ended());
    EXPECT_EQ(host.exitStatus(), 1);
    EXPECT_EQ(readBytes(folder.file("entries.dat")), journal);
    EXPECT_FALSE(fileExists(folder.file("entries.sealed")));
    EXPECT_FALSE(fileExists(folder.file("entries.sealed.partial")));
}

}  // namespace
