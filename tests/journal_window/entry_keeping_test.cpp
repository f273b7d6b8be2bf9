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
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "controls/clickable_image.h"
#include "controls/command3d.h"
#include "journal_window/form1.h"
#include "store/sys_calls.h"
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
    // The draft timer runs out, and the draft's writer is done with what it was given.
    static void writeDraft(Form1& form) {
        runOut(draftTimer(form));
        form.waitForDraft();
    }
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
// The draft is flushed on its writer's thread, never within a key's handling; every character typed is
// in a flushed draft within a second of its key, whether typing goes on or pauses; and the draft is
// flushed at most once a second.
TEST_F(KeepingTest, EveryCharacterIsInTheDraftWithinASecondAtMostOneFlushASecond) {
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
            writeDraft(*form);
            for (const std::string& call : log.take()) {
                if (call == "fdatasync entries.draft") flushes.push_back(now);
            }
        }
    };
    std::vector<int64_t> keys;
    constexpr int64_t kStep = 200, kTyping = 30000;
    for (int64_t t = 0; t < kTyping; t += kStep) {
        runTimerUntil(t);
        now = t;
        const bool wasDue = timer->isActive();
        QTest::keyClick(box, 'a');
        keys.push_back(t);
        for (const std::string& call : log.take()) {
            EXPECT_TRUE(call.rfind("fdatasync", 0) != 0 && call.rfind("fsync", 0) != 0)
                << "a key waited for " << call << " at " << t << " ms";
        }
        ASSERT_TRUE(timer->isActive());
        if (!wasDue) due = now + timer->interval();
    }
    runTimerUntil(kTyping + 5000);
    EXPECT_FALSE(timer->isActive());

    ASSERT_FALSE(flushes.empty());
    for (size_t i = 1; i < flushes.size(); ++i) EXPECT_GE(flushes[i] - flushes[i - 1], 1000) << "flush " << i;
    // A key at the same instant as the timer comes after it.
    for (const int64_t key : keys) {
        const auto held = std::upper_bound(flushes.begin(), flushes.end(), key);
        ASSERT_NE(held, flushes.end()) << "the key at " << key << " ms is in no draft";
        EXPECT_LE(*held - key, 1000) << "the key at " << key << " ms";
    }
    EXPECT_EQ(entryText(2), "Entry 2");
    EXPECT_NE(readBytes(draftPath()).find(std::string("Entry 2") + std::string(150, 'a') + ' '),
              std::string::npos)
        << "the last draft does not hold every key";
}

// A program that ends without storing (a crash, a kill, a lost display) leaves its draft; the next start
// stores it and tells so once; the start after that finds nothing.
TEST_F(KeepingTest, TheNextStartStoresTheDraftAndTellsOnce) {
    writeJournal(kJournal);
    {
        auto form = start();
        type(*form, QStringLiteral(" typed"));
        control<QRadioButton>(*form, "Option1")->click();
        writeDraft(*form);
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
             writeDraft(form);
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        writeJournal(kJournal);
        auto form = start();
        type(*form, QStringLiteral(" typed"));
        writeDraft(*form);
        ASSERT_GT(std::filesystem::file_size(draftPath()), 0u);
        way.store(*form);
        EXPECT_TRUE(host_.scriptDone());
        EXPECT_EQ(std::filesystem::file_size(draftPath()), 0u);
        control<QAction>(*form, "mnuFileExit")->trigger();
        EXPECT_FALSE(fileExists(draftPath()));
    }
}

// --- A draft that cannot be written. ---

std::string nameOfFd(int fd) {
    std::error_code ignored;
    return std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ignored).filename().string();
}

// Which call fails, with which error, and for which file's name. Set by the test while no draft is being
// written, read by the draft's writer.
struct Fault {
    std::atomic<bool> on{false};
    std::atomic<int> error{ENOSPC};
    std::string file = "entries.draft";
};
Fault gFault;

int faultyOpen(const char* path, int flags, mode_t mode) {
    if (gFault.on && std::string_view(path).ends_with("/" + gFault.file)) {
        errno = gFault.error;
        return -1;
    }
    return store::realSysCalls().open(path, flags, mode);
}
ssize_t faultyPwrite(int fd, const void* buffer, size_t count, off_t offset) {
    if (gFault.on && nameOfFd(fd) == gFault.file) {
        errno = gFault.error;
        return -1;
    }
    return store::realSysCalls().pwrite(fd, buffer, count, offset);
}
int faultyFdatasync(int fd) {
    if (gFault.on && nameOfFd(fd) == gFault.file) {
        errno = gFault.error;
        return -1;
    }
    return store::realSysCalls().fdatasync(fd);
}

struct DraftFault {
    const char* name;
    const char* call;  // "open", "pwrite" or "fdatasync" of entries.draft
    int error;
    const char* told;  // %1 is the draft's path
};

void PrintTo(const DraftFault& c, std::ostream* out) { *out << c.name; }

const DraftFault kDraftFaults[] = {
    {"FullDiskOnTheWrite", "pwrite", ENOSPC,
     "The disk is full. Your entry is stored; free some space to go on writing safely."},
    {"FullDiskOnTheFlush", "fdatasync", ENOSPC,
     "The disk is full. Your entry is stored; free some space to go on writing safely."},
    {"QuotaOnTheWrite", "pwrite", EDQUOT,
     "Your disk quota is used up. Your entry is stored; free some space to go on writing safely."},
    {"QuotaOnTheFlush", "fdatasync", EDQUOT,
     "Your disk quota is used up. Your entry is stored; free some space to go on writing safely."},
    {"BrokenOnTheOpen", "open", EIO,
     "Wendle Journal 95 cannot open %1: Input/output error. Your entry is stored; save it often until "
     "this is put right."},
    {"BrokenOnTheFlush", "fdatasync", EIO,
     "Wendle Journal 95 cannot flush %1: Input/output error. Your entry is stored; save it often until "
     "this is put right."},
};

class DraftFaultTest : public KeepingTest, public testing::WithParamInterface<DraftFault> {
protected:
    void SetUp() override {
        gFault.on = false;
        gFault.file = "entries.draft";
        gFault.error = GetParam().error;
        const std::string call = GetParam().call;
        if (call == "open") store::sysCalls().open = faultyOpen;
        if (call == "pwrite") store::sysCalls().pwrite = faultyPwrite;
        if (call == "fdatasync") store::sysCalls().fdatasync = faultyFdatasync;
    }
    testing_support::ScopedSysCalls restore_;
};

// The draft fails on every write for a while: the window stays open, each draft's words go into the
// journal itself, the person is told once what is safe, and once the draft can be written again, told
// so, and the draft holds what is typed from then on. Exit then stores it all and ends normally.
TEST_P(DraftFaultTest, TheWindowStaysOpenAndTheJournalHoldsEveryWord) {
    writeJournal(kJournal);
    auto form = start();
    // A first draft, so that the write and the flush fail on a draft that is open and holds words already;
    // the open fails on the first.
    type(*form, QStringLiteral(" a"));
    if (std::string_view(GetParam().call) != "open") {
        writeDraft(*form);
        ASSERT_GT(std::filesystem::file_size(draftPath()), 0u);
    }

    gFault.on = true;
    host_.expectMessage(QString::fromLatin1(GetParam().told).arg(QString::fromStdString(draftPath())));
    type(*form, QStringLiteral(" b"));
    writeDraft(*form);
    EXPECT_TRUE(host_.scriptDone());
    EXPECT_FALSE(host_.ended());
    EXPECT_EQ(entryText(2), "Entry 2 a b");
    // Told once: the next failures only store.
    type(*form, QStringLiteral(" c"));
    writeDraft(*form);
    EXPECT_EQ(entryText(2), "Entry 2 a b c");
    EXPECT_EQ(shownText(*form), QStringLiteral("Entry 2 a b c"));

    gFault.on = false;
    host_.expectMessage(QStringLiteral("What you type is kept safely again."));
    type(*form, QStringLiteral(" d"));
    writeDraft(*form);
    EXPECT_TRUE(host_.scriptDone());
    EXPECT_EQ(entryText(2), "Entry 2 a b c");
    type(*form, QStringLiteral(" e"));
    writeDraft(*form);  // nothing more is told
    EXPECT_TRUE(host_.scriptDone());
    EXPECT_NE(readBytes(draftPath()).find("Entry 2 a b c d e "), std::string::npos);

    control<QAction>(*form, "mnuFileExit")->trigger();
    EXPECT_EQ(host_.exitStatus(), 0);
    EXPECT_EQ(journal(), recordBytes("Monday", "March 02, 2026", "Entry 1", 1) +
                             recordBytes("Tuesday", "March 03, 2026", "Entry 2 a b c d e", 2));
    EXPECT_FALSE(fileExists(draftPath()));
}

INSTANTIATE_TEST_SUITE_P(Faults, DraftFaultTest, testing::ValuesIn(kDraftFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// No room for the draft nor for the record (a new entry's record the disk has no block for): the words
// stay in the box, the person is told, it is tried again every second without a key, and once there is
// room the entry is stored. A kill then costs nothing: the journal holds it.
TEST_F(KeepingTest, NoRoomForTheRecordEitherKeepsTheWordsOnScreenAndTriesAgain) {
    writeJournal(kJournal);
    auto form = start();
    int64_t now = 0;
    form->setDraftClock([&now] { return now; });
    testing_support::ScopedSysCalls restore;
    store::sysCalls().pwrite = faultyPwrite;
    gFault.error = ENOSPC;
    gFault.file = "entries.draft";
    struct AlsoTheJournal {
        static ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
            const std::string name = nameOfFd(fd);
            if (gFault.on && (name == "entries.dat" || name == "entries.draft" || name == "entries.redo")) {
                errno = ENOSPC;
                return -1;
            }
            return store::realSysCalls().pwrite(fd, buffer, count, offset);
        }
    };
    store::sysCalls().pwrite = AlsoTheJournal::pwrite;
    gFault.on = true;

    host_.expectMessage(
        QStringLiteral("The disk is full. Your entry is not stored yet: keep this window open and free some "
                       "space; it is stored as soon as there is room."));
    type(*form, QStringLiteral(" typed"));
    writeDraft(*form);
    EXPECT_TRUE(host_.scriptDone());
    EXPECT_FALSE(host_.ended());
    EXPECT_EQ(shownText(*form), QStringLiteral("Entry 2 typed"));
    EXPECT_EQ(journal(), kJournal);
    // Tried again with no key pressed, told nothing more.
    QTimer* timer = draftTimer(*form);
    ASSERT_TRUE(timer->isActive());
    EXPECT_LE(timer->interval(), 1000);
    now += timer->interval();
    writeDraft(*form);
    EXPECT_TRUE(host_.scriptDone());
    EXPECT_EQ(journal(), kJournal);

    // Room again: the next try's draft is written; the person is told.
    gFault.on = false;
    host_.expectMessage(QStringLiteral("What you type is kept safely again."));
    ASSERT_TRUE(timer->isActive());
    now += timer->interval();
    writeDraft(*form);
    EXPECT_TRUE(host_.scriptDone());
    control<QAction>(*form, "mnuFileExit")->trigger();
    EXPECT_EQ(entryText(2), "Entry 2 typed");
}

}  // namespace
