// What was typed is kept whatever ends the program: a request to end (a signal, a logout) stores it, also
// while a dialog is open, whose answer is then not acted on; the draft holds it between stores, written
// off the keystroke's path at most a second after typing pauses, and the next start stores it.
#include <gtest/gtest.h>

#include <QAction>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "controls/clickable_image.h"
#include "controls/command3d.h"
#include "journal_window/form1.h"
#include "tests/support/call_log.h"
#include "tests/support/fault_injection.h"
#include "tests/support/journal_window_fixture.h"

namespace {

using journal_window::Form1;
using testing_support::CallLog;
using testing_support::fileExists;
using testing_support::JournalTest;
using testing_support::readBytes;
using testing_support::recordBytes;
using testing_support::storedText;

const std::string kJournal = recordBytes("Monday", "March 02, 2026", "Entry 1", 1) +
                             recordBytes("Tuesday", "March 03, 2026", "Entry 2", 2);

class KeepingTest : public JournalTest {
protected:
    void type(Form1& form, const QString& text) {
        auto* box = control<QPlainTextEdit>(form, "Text3");
        box->moveCursor(QTextCursor::End);
        QTest::keyClicks(box, text);
    }
    // What the timer does when it runs out, at once.
    static void runOut(QTimer* timer) {
        QTimerEvent event(timer->timerId());
        QCoreApplication::sendEvent(timer, &event);
    }
    static QTimer* draftTimer(Form1& form) { return form.findChild<QTimer*>(QStringLiteral("draftTimer")); }
    std::string draftPath() const { return folder_.file("entries.draft"); }
    std::string entryText(int n) const {
        std::string text = storedText(journal(), n);
        return text.erase(text.find_last_not_of(' ') + 1);
    }
};

// A request to end comes while the command's dialog is open (or while none is). The entry shown is stored
// with what was typed; the dialog's answer, which would go on with the command, is never acted on.
struct OpenDialog {
    const char* name;
    const char* control;  // clicked to open the dialog; nullptr for none
    std::function<void(testing_support::ScriptedHost&)> expect;
};

class EndRequestWhileOpen : public KeepingTest, public testing::WithParamInterface<OpenDialog> {};

TEST_P(EndRequestWhileOpen, StoresTheEntryAndActsOnNoAnswer) {
    writeJournal(kJournal);
    auto form = start();
    // A password set before, which an answer to Set Password would replace.
    host_.expectInput(QStringLiteral("Enter new password"), QStringLiteral("old"));
    QTest::mouseClick(control<controls::ClickableImage>(*form, "Image1"), Qt::LeftButton);
    const std::string password = readBytes(folder_.file("password.dat"));
    type(*form, QStringLiteral(" typed"));
    control<QRadioButton>(*form, "Option1")->click();

    if (GetParam().control == nullptr) {
        form->endOnRequest();
    } else {
        GetParam().expect(host_);
        host_.whileOpen([&form] { form->endOnRequest(); });
        QTest::mouseClick(control<QWidget>(*form, GetParam().control), Qt::LeftButton);
    }

    EXPECT_TRUE(host_.scriptDone());
    EXPECT_TRUE(host_.ended());
    EXPECT_EQ(host_.exitStatus(), 0);
    EXPECT_EQ(form->currentEntry(), 2);
    EXPECT_EQ(journal(), recordBytes("Monday", "March 02, 2026", "Entry 1", 1) +
                             recordBytes("Tuesday", "March 03, 2026", "Entry 2 typed", 5));
    EXPECT_EQ(readBytes(folder_.file("password.dat")), password);
    EXPECT_FALSE(fileExists(draftPath()));
    // After the end nothing more runs.
    QTest::mouseClick(control<controls::ClickableImage>(*form, "cmdDelete"), Qt::LeftButton);
    EXPECT_TRUE(host_.scriptDone());
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, EndRequestWhileOpen,
    testing::Values(OpenDialog{"NoDialog", nullptr, {}},
                    OpenDialog{"DeleteQuestionAnsweredYes", "cmdDelete",
                               [](testing_support::ScriptedHost& h) {
                                   h.expectMessage(QStringLiteral("Delete this entry?"),
                                                   platform::MessageAnswer::Yes);
                               }},
                    OpenDialog{"SearchAnsweredWithAFind", "cmdSearch",
                               [](testing_support::ScriptedHost& h) {
                                   h.expectInput(QStringLiteral("Enter text to search for"),
                                                 QStringLiteral("Entry 1"));
                               }},
                    OpenDialog{"PasswordAnswered", "Image1",
                               [](testing_support::ScriptedHost& h) {
                                   h.expectInput(QStringLiteral("Enter new password"), QStringLiteral("new"));
                               }},
                    OpenDialog{"PasswordLeftEmpty", "Image1",
                               [](testing_support::ScriptedHost& h) {
                                   h.expectInput(QStringLiteral("Enter new password"), QString());
                               }}),
    [](const testing::TestParamInfo<OpenDialog>& info) { return std::string(info.param.name); });

// At the password gate the journal is not open yet: the request ends the program, the answer opens
// nothing and nothing is written.
TEST_F(KeepingTest, EndRequestAtThePasswordGateEndsWithoutOpeningTheJournal) {
    writeJournal(kJournal);
    {
        auto form = start();
        host_.expectInput(QStringLiteral("Enter new password"), QStringLiteral("old"));
        QTest::mouseClick(control<controls::ClickableImage>(*form, "Image1"), Qt::LeftButton);
    }
    const std::string before = journal();
    Form1 form(host_);
    host_.expectInput(QStringLiteral("Enter password:"), QStringLiteral("old")).whileOpen([&form] {
        form.endOnRequest();
    });
    EXPECT_FALSE(form.Load());
    EXPECT_TRUE(host_.scriptDone());
    EXPECT_EQ(host_.exitStatus(), 0);
    EXPECT_EQ(journal(), before);
}

// While the message of a failure is open nothing more is stored, and the end keeps the failure's status.
TEST_F(KeepingTest, EndRequestDuringAFailureMessageKeepsItsStatus) {
    std::filesystem::create_directory(journalPath());
    Form1 form(host_);
    host_
        .expectMessage(QStringLiteral("Wendle Journal 95 cannot open %1: it is a folder, not a plain file.")
                           .arg(QString::fromStdString(journalPath())))
        .whileOpen([&form] { form.endOnRequest(); });
    EXPECT_FALSE(form.Load());
    EXPECT_TRUE(host_.scriptDone());
    EXPECT_TRUE(host_.ended());
    EXPECT_EQ(host_.exitStatus(), 1);
}

TEST_F(KeepingTest, TheSessionsRequestToSaveStoresAndGoesOn) {
    writeJournal(kJournal);
    auto form = start();
    type(*form, QStringLiteral(" typed"));
    form->storeOnRequest();
    EXPECT_EQ(entryText(2), "Entry 2 typed");
    EXPECT_FALSE(host_.ended());
    type(*form, QStringLiteral(" on"));
    EXPECT_EQ(shownText(*form), QStringLiteral("Entry 2 typed on"));
}

// Steady typing, five characters a second for half a minute, then a pause, on a clock of the test's own.
// The draft is flushed from its timer only, never within a key's handling; at most once a second; at
// least every two seconds while typing goes on; and within a second of the pause.
TEST_F(KeepingTest, TheDraftIsFlushedOffTheKeysAtMostOnceASecond) {
    writeJournal(kJournal);
    auto form = start();
    int64_t now = 0;
    form->setDraftClock([&now] { return now; });
    auto* box = control<QPlainTextEdit>(*form, "Text3");
    box->moveCursor(QTextCursor::End);
    QTimer* timer = draftTimer(*form);
    ASSERT_NE(timer, nullptr);

    CallLog log(folder_.path());
    std::vector<int64_t> flushes;
    int64_t due = -1;
    auto runTimerUntil = [&](int64_t until) {
        while (timer->isActive() && due <= until) {
            now = due;
            runOut(timer);
            for (const std::string& call : log.take()) {
                if (call == "fdatasync entries.draft") flushes.push_back(now);
            }
        }
    };
    constexpr int64_t kStep = 200, kTyping = 30000;
    for (int64_t t = 0; t < kTyping; t += kStep) {
        runTimerUntil(t);
        now = t;
        QTest::keyClick(box, 'a');
        for (const std::string& call : log.take()) {
            EXPECT_TRUE(call.rfind("fdatasync", 0) != 0 && call.rfind("fsync", 0) != 0)
                << "a key waited for " << call << " at " << t << " ms";
        }
        ASSERT_TRUE(timer->isActive());
        due = now + timer->interval();
    }
    const int64_t lastKey = kTyping - kStep;
    runTimerUntil(lastKey + 5000);

    ASSERT_FALSE(flushes.empty());
    EXPECT_LE(flushes.front(), 2000);
    for (size_t i = 1; i < flushes.size(); ++i) {
        EXPECT_GE(flushes[i] - flushes[i - 1], 1000) << "flush " << i;
        EXPECT_LE(flushes[i] - flushes[i - 1], 2000) << "flush " << i;
    }
    EXPECT_GE(flushes.back(), lastKey);
    EXPECT_LE(flushes.back(), lastKey + 1000);
    EXPECT_LE(flushes.size(), size_t{kTyping / 1000});
}

// A program that ends without storing (a crash, a kill, a lost display) leaves its draft; the next start
// stores it and tells so once; the start after that finds nothing.
TEST_F(KeepingTest, TheNextStartStoresTheDraftAndTellsOnce) {
    writeJournal(kJournal);
    {
        auto form = start();
        type(*form, QStringLiteral(" typed"));
        control<QRadioButton>(*form, "Option1")->click();
        runOut(draftTimer(*form));
        ASSERT_TRUE(fileExists(draftPath()));
        EXPECT_EQ(journal(), kJournal);
    }  // gone without a store
    host_.expectMessage(
        QStringLiteral("What was typed into entry 2 (Tuesday, March 03, 2026) before Wendle Journal 95 "
                       "last ended was not saved then. It has been kept."));
    auto next = start();
    EXPECT_TRUE(host_.scriptDone());
    EXPECT_EQ(shownText(*next), QStringLiteral("Entry 2 typed"));
    EXPECT_TRUE(control<QRadioButton>(*next, "Option1")->isChecked());
    EXPECT_EQ(journal(), recordBytes("Monday", "March 02, 2026", "Entry 1", 1) +
                             recordBytes("Tuesday", "March 03, 2026", "Entry 2 typed", 5));
    EXPECT_FALSE(fileExists(draftPath()));
    next.reset();
    const size_t told = host_.dialogs().size();
    start();
    EXPECT_EQ(host_.dialogs().size(), told);
}

// Whatever stores the entry empties the draft, and every normal end removes it.
TEST_F(KeepingTest, StoringEmptiesTheDraftAndTheEndRemovesIt) {
    struct Way {
        const char* name;
        std::function<void(Form1&)> store;
    };
    const Way ways[] = {
        {"Save",
         [this](Form1& form) {
             host_.expectMessage(QStringLiteral("Entry Saved"));
             control<QAction>(form, "mnuFileSave")->trigger();
         }},
        {"Previous", [](Form1& form) { control<controls::Command3D>(form, "cmdPrevious")->click(); }},
        {"TypedBack",
         [this](Form1& form) {
             for (int i = 0; i < 6; ++i)
                 QTest::keyClick(control<QPlainTextEdit>(form, "Text3"), Qt::Key_Backspace);
             runOut(draftTimer(form));
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        writeJournal(kJournal);
        auto form = start();
        type(*form, QStringLiteral(" typed"));
        runOut(draftTimer(*form));
        ASSERT_GT(std::filesystem::file_size(draftPath()), 0u);
        way.store(*form);
        EXPECT_TRUE(host_.scriptDone());
        EXPECT_EQ(std::filesystem::file_size(draftPath()), 0u);
        control<QAction>(*form, "mnuFileExit")->trigger();
        EXPECT_FALSE(fileExists(draftPath()));
    }
}

// A draft that cannot be written: the words go into the journal itself, then the failure is told.
TEST_F(KeepingTest, ADraftThatCannotBeWrittenStoresTheEntryAndTellsTheFailure) {
    writeJournal(kJournal);
    auto form = start();
    type(*form, QStringLiteral(" typed"));
    host_.expectMessage(QStringLiteral("Wendle Journal 95 cannot open %1: Input/output error.")
                            .arg(QString::fromStdString(draftPath())));
    {
        testing_support::ScopedSysCalls restore;
        static int (*realOpen)(const char*, int, mode_t) = nullptr;
        realOpen = store::realSysCalls().open;
        store::sysCalls().open = [](const char* path, int flags, mode_t mode) {
            if (std::string_view(path).ends_with("entries.draft")) {
                errno = EIO;
                return -1;
            }
            return realOpen(path, flags, mode);
        };
        runOut(draftTimer(*form));
    }
    EXPECT_TRUE(host_.scriptDone());
    EXPECT_EQ(host_.exitStatus(), 1);
    EXPECT_EQ(entryText(2), "Entry 2 typed");
}

}  // namespace
