// A failure of the file system: a critical message that names the file and the reason, then the end of
// the program with nothing written after it. The tests run as root, so permission bits cause no failure;
// a folder, a full device and failing calls stand in.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTest>
#include <cerrno>
#include <filesystem>

#include "controls/clickable_image.h"
#include "journal_window/form1.h"
#include "store/sys_calls.h"
#include "tests/journal_window/journal_fixture.h"
#include "tests/support/fault_injection.h"

namespace {

using journal_window::Form1;
using testing_support::JournalTest;
using testing_support::recordBytes;

class FailureTest : public JournalTest {
protected:
    QString message(const char* operation, const char* reason) const {
        return QStringLiteral("Wendle Journal 95 cannot %1 %2: %3.")
            .arg(QLatin1String(operation), QString::fromStdString(journalPath()), QLatin1String(reason));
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
    auto form = failingStart(message("open", "Is a directory"));
    tryToGoOn(*form);
    EXPECT_EQ(host_.dialogs().size(), 1u);
    EXPECT_TRUE(std::filesystem::is_directory(journalPath()));
}

TEST_F(FailureTest, FullDisk) {
    std::filesystem::create_symlink("/dev/full", journalPath());
    auto form = failingStart(message("write", "No space left on device"));
    tryToGoOn(*form);
    EXPECT_EQ(host_.dialogs().size(), 1u);
}

// Each call the start makes on the journal, made to fail on its own.
int failOpen(const char*, int, mode_t) {
    errno = EIO;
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
};

class StartFailureTest : public FailureTest, public testing::WithParamInterface<FailingCall> {};

TEST_P(StartFailureTest, ReportsTheCallAndLeavesTheJournalAsItWas) {
    const std::string three = testing_support::journalBytes({recordBytes("Monday", "", "one", 1),
                                                             recordBytes("Tuesday", "", "two", 2),
                                                             recordBytes("Friday", "", "three", 3)});
    writeJournal(three);
    std::unique_ptr<Form1> form;
    {
        testing_support::ScopedSysCalls restore;
        GetParam().breakIn(store::sysCalls());
        form = failingStart(message(GetParam().operation, "Input/output error"));
    }
    testing_support::FailNthCall count(0);
    tryToGoOn(*form);
    EXPECT_EQ(count.calls(), 0);
    EXPECT_EQ(journal(), three);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, StartFailureTest,
    testing::Values(FailingCall{"open", [](store::SysCalls& c) { c.open = failOpen; }, "open"},
                    FailingCall{"fstat", [](store::SysCalls& c) { c.fstat = failFstat; },
                                "read the length of"},
                    FailingCall{"pread", [](store::SysCalls& c) { c.pread = failPread; }, "read"},
                    FailingCall{"pwrite", [](store::SysCalls& c) { c.pwrite = failPwrite; }, "write"}),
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
    testing_support::FailNthCall fail(1);
    QTest::mouseClick(control<controls::ClickableImage>(*form, "cmdExit"), Qt::LeftButton);
    EXPECT_TRUE(fail.hasFailed());
    checkReported(*form);
    tryToGoOn(*form);
    EXPECT_EQ(fail.calls(), 1);
    EXPECT_EQ(journal(), shown);
}

}  // namespace
