// A failure of the file system: a critical message that names the file and the reason, then the end of
// the program with nothing written after it. The tests run as root, so permission bits cause no failure;
// a folder, a full device and failing calls stand in.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>

#include <cerrno>
#include <filesystem>
#include <set>

#include "controls/clickable_image.h"
#include "journal_window/form1.h"
#include "store/sys_calls.h"
#include "tests/support/fault_injection.h"
#include "tests/support/journal_window_fixture.h"

namespace {

using journal_window::Form1;
using testing_support::JournalTest;
using testing_support::recordBytes;

class FailureTest : public JournalTest {
protected:
    // `file` names a file in the journal's folder; nullptr stands for the folder itself.
    QString message(const char* operation, const char* reason, const char* file = "entries.dat") const {
        return QStringLiteral("Wendle Journal 95 cannot %1 %2: %3.")
            .arg(QLatin1String(operation),
                 QString::fromStdString(file != nullptr ? folder_.file(file) : folder_.path()),
                 QLatin1String(reason));
    }

    // Loads a journal window that is expected to fail with `text`, and checks the message and the end.
    std::unique_ptr<Form1> failingStart(const QString& text) {
        host_.expectMessage(text);
        auto form = std::make_unique<Form1>(host_);
        EXPECT_FALSE(form->Load());
        checkReported(*form);
        return form;
    }

    void checkReported(const Form1& form) const {
        EXPECT_TRUE(host_.scriptDone());
        ASSERT_EQ(host_.dialogs().size(), 1u);
        EXPECT_EQ(host_.dialogs()[0].title, QStringLiteral("Wendle Journal 95"));
        EXPECT_EQ(host_.dialogs()[0].icon, platform::MessageIcon::Critical);
        EXPECT_EQ(host_.dialogs()[0].buttons, platform::MessageButtons::Ok);
        EXPECT_TRUE(host_.ended());
        EXPECT_EQ(host_.exitStatus(), 1) << "a failure must not end the program as a success";
        EXPECT_TRUE(form.hasEnded());
    }

    // After the end no event of the window runs, so nothing more is written or asked.
    static void tryToGoOn(Form1& form) {
        QTest::keyClicks(control<QPlainTextEdit>(form, "Text3"), QStringLiteral("more"));
        QTest::mouseClick(control<controls::ClickableImage>(form, "cmdExit"), Qt::LeftButton);
    }
};

TEST_F(FailureTest, JournalThatIsAFolder) {
    std::filesystem::create_directory(journalPath());
    auto form = failingStart(message("open", "it is a folder, not a plain file"));
    tryToGoOn(*form);
    EXPECT_EQ(host_.dialogs().size(), 1u);
    EXPECT_TRUE(std::filesystem::is_directory(journalPath()));
}

// A link planted as the redo file before the start: one message that names it, no window, and nothing
// written through it, the journal as it was.
TEST_F(FailureTest, RedoFileThatIsALink) {
    const std::string journal = recordBytes("Monday", "", "  one", 1);
    writeJournal(journal);
    testing_support::TempFolder elsewhere;
    std::filesystem::create_symlink(elsewhere.file("target"), folder_.file("entries.redo"));
    auto form = failingStart(
        message("read", "it is a symbolic link, not a regular file, and is left as it is", "entries.redo"));
    tryToGoOn(*form);
    EXPECT_EQ(host_.dialogs().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(elsewhere.file("target")));
    EXPECT_TRUE(std::filesystem::is_symlink(folder_.file("entries.redo")));
    EXPECT_EQ(testing_support::readBytes(journalPath()), journal);
}

// A disk with no room left takes no byte. Showing the first record writes back the bytes it read, which
// needs no write; the first store of a change fails.
TEST_F(FailureTest, FullDisk) {
    writeJournal(recordBytes("Monday", "March 02, 2026", "Entry 1", 1));
    auto form = start();
    testing_support::ScopedSysCalls restore;
    testing_support::failEveryWrite<ENOSPC>();
    host_.expectMessage(message("write", "No space left on device"));
    control<QRadioButton>(*form, "Option1")->click();
    tryToGoOn(*form);
    checkReported(*form);
}

// A quota reached is a full disk to the person: the same message with its own reason, and the end.
TEST_F(FailureTest, QuotaReached) {
    const std::string journal = recordBytes("Monday", "March 02, 2026", "Entry 1", 1) +
                                recordBytes("Tuesday", "March 03, 2026", "Entry 2", 3);
    writeJournal(journal);
    auto form = start();
    testing_support::ScopedSysCalls restore;
    testing_support::failEveryWrite<EDQUOT>();
    host_.expectMessage(message("write", "Disk quota exceeded"));
    control<QRadioButton>(*form, "Option1")->click();
    tryToGoOn(*form);
    checkReported(*form);
    EXPECT_EQ(testing_support::readBytes(journalPath()), journal);
}

// Each call the start makes on the journal, made to fail on its own. The folder is opened first, to hold
// it; that open and the lock have rows of their own.
int failOpen(const char* path, int flags, mode_t mode) {
    if ((flags & O_DIRECTORY) != 0) return store::realSysCalls().open(path, flags, mode);
    errno = EIO;
    return -1;
}
int failFolderOpen(const char* path, int flags, mode_t mode) {
    if ((flags & O_DIRECTORY) == 0) return store::realSysCalls().open(path, flags, mode);
    errno = EACCES;
    return -1;
}
int failFlock(int, int) {
    errno = ENOLCK;
    return -1;
}
int failFstat(int, struct stat*) {
    errno = EIO;
    return -1;
}
ssize_t failPread(int, void*, size_t, off_t) {
    errno = EIO;
    return -1;
}
ssize_t failPwrite(int, const void*, size_t, off_t) {
    errno = EIO;
    return -1;
}

struct FailingCall {
    const char* name;
    void (*breakIn)(store::SysCalls& calls);
    const char* operation;
    const char* reason = "Input/output error";
    const char* file = "entries.dat";  // the first file the failing call touches; nullptr: the folder
};

class StartFailureTest : public FailureTest, public testing::WithParamInterface<FailingCall> {};

TEST_P(StartFailureTest, ReportsTheCallAndLeavesTheJournalAsItWas) {
    // The window shows the last entry without its leading spaces, so the write-back changes it and the
    // start writes.
    const std::string three = testing_support::journalBytes({recordBytes("Monday", "", "one", 1),
                                                             recordBytes("Tuesday", "", "two", 2),
                                                             recordBytes("Friday", "", "  three", 3)});
    writeJournal(three);
    std::unique_ptr<Form1> form;
    {
        testing_support::ScopedSysCalls restore;
        GetParam().breakIn(store::sysCalls());
        form = failingStart(message(GetParam().operation, GetParam().reason, GetParam().file));
    }
    testing_support::FailNthCall count(0);
    tryToGoOn(*form);
    EXPECT_EQ(count.calls(), 0);
    EXPECT_EQ(journal(), three);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, StartFailureTest,
    testing::Values(FailingCall{"open", [](store::SysCalls& c) { c.open = failOpen; }, "open"},
                    // The open looks at what the file is before the length is read.
                    FailingCall{"fstat", [](store::SysCalls& c) { c.fstat = failFstat; }, "open"},
                    FailingCall{"pread", [](store::SysCalls& c) { c.pread = failPread; }, "read"},
                    // The redo record is written before the journal is touched.
                    FailingCall{"pwrite", [](store::SysCalls& c) { c.pwrite = failPwrite; }, "write",
                                "Input/output error", "entries.redo"},
                    FailingCall{"folderOpen", [](store::SysCalls& c) { c.open = failFolderOpen; },
                                "open the folder", "Permission denied", nullptr},
                    FailingCall{"flock", [](store::SysCalls& c) { c.flock = failFlock; }, "lock the folder",
                                "No locks available", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FailureTest, AFailedWriteAtExitKeepsTheRecordsWrittenBefore) {
    writeJournal(recordBytes("Monday", "", "one", 1) + recordBytes("Tuesday", "", "  two  ", 2));
    auto form = start();
    const std::string shown = journal();  // record 2 written back trimmed
    ASSERT_EQ(testing_support::storedText(shown, 2).substr(0, 4), "two ");
    auto* text = control<QPlainTextEdit>(*form, "Text3");
    text->moveCursor(QTextCursor::End);
    QTest::keyClicks(text, QStringLiteral(" lost"));

    host_.expectMessage(message("write", "Input/output error"));
    // The store looks at the journal and its name for a change from outside, reads the record it
    // replaces and the journal's length, opens and checks the redo file, writes and flushes the redo
    // record, then writes the journal; it closes the redo file after the failure, and writes nothing more.
    testing_support::FailNthCall fail(9);
    QTest::mouseClick(control<controls::ClickableImage>(*form, "cmdExit"), Qt::LeftButton);
    EXPECT_TRUE(fail.hasFailed());
    checkReported(*form);
    tryToGoOn(*form);
    // The call after the failure closes the redo file; then the end removes the mark that tells other
    // machines the journal is open (the mark read, opened and checked, closed, removed).
    EXPECT_EQ(fail.calls(), 15);
    EXPECT_EQ(journal(), shown);
}

// Every file of the folder with its bytes, its inode and its time of change: what "nothing written" means.
std::set<std::string> folderState(const std::string& folder) {
    std::set<std::string> state;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        struct stat info {};
        EXPECT_EQ(stat(entry.path().c_str(), &info), 0);
        state.insert(entry.path().filename().string() + " inode " + std::to_string(info.st_ino) +
                     " changed " + std::to_string(info.st_ctim.tv_sec) + "." +
                     std::to_string(info.st_ctim.tv_nsec) + ": " +
                     testing_support::readBytes(entry.path().string()));
    }
    return state;
}

// A second window on a folder that another holds: it says so, naming the folder, before the password is
// asked, writes nothing and ends with the status of a failure. Once the first has gone the journal opens.
TEST_F(FailureTest, SecondWindowOnAHeldFolderEndsBeforeThePassword) {
    writeJournal(recordBytes("Monday", "", "one", 1) + recordBytes("Tuesday", "", "two", 2));
    testing_support::writeBytes(folder_.file("password.dat"), "Rose                ");
    const QString where = QString::fromStdString(folder_.path());
    testing_support::ScriptedHost firstHost(where);
    firstHost.expectInput(QStringLiteral("Enter password:"), QStringLiteral("Rose"));
    auto first = std::make_unique<Form1>(firstHost);
    ASSERT_TRUE(first->Load());
    const auto before = folderState(folder_.path());

    // The script has no password question: one would fail the test where it is asked.
    auto second = failingStart(QStringLiteral("The journal in %1 is already open in another Wendle Journal "
                                              "window. Switch to that window, or close it and start again.")
                                   .arg(where));
    tryToGoOn(*second);
    EXPECT_EQ(host_.dialogs().size(), 1u);
    EXPECT_EQ(folderState(folder_.path()), before);
    EXPECT_FALSE(firstHost.ended());

    first.reset();
    testing_support::ScriptedHost thirdHost(where);
    thirdHost.expectInput(QStringLiteral("Enter password:"), QStringLiteral("Rose"));
    Form1 third(thirdHost);
    EXPECT_TRUE(third.Load());
    EXPECT_TRUE(thirdHost.scriptDone());
}

}  // namespace
