#include <gtest/gtest.h>

#include <QAction>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "controls/clickable_image.h"
#include "controls/command3d.h"
#include "journal_window/form1.h"
#include "store/sys_calls.h"
#include "tests/support/fault_injection.h"
#include "tests/support/file_bytes.h"
#include "tests/support/journal_window_fixture.h"
#include "tests/support/same_bytes.h"
#include "tests/support/scripted_host.h"
#include "tests/support/temp_folder.h"

namespace {

using journal_window::Form1;
using platform::MessageAnswer;
using testing_support::FailNthCall;
using testing_support::fileExists;
using testing_support::journalBytes;
using testing_support::readBytes;
using testing_support::recordBytes;
using testing_support::sameBytes;
using testing_support::ScriptedHost;
using testing_support::TempFolder;
using testing_support::writeBytes;

const QString kQuestion = QStringLiteral("Delete this entry?");

// Records that read back as they are stored (no spaces at the ends, a rating of 1 to 5), so that showing
// one writes the same bytes back and the expected files can be put together from them.
const std::string kMonday = recordBytes("Monday", "March 02, 1998", "Walked to the pier.\r\nCold wind.", 4);
const std::string kTuesday = recordBytes("Tuesday", "March 03, 1998", "Rain all day.", 2);
const std::string kThursday = recordBytes("Thursday", "March 05, 1998", "Letter from Anna.", 5);
const std::string kFriday = recordBytes("Friday", "March 06, 1998", "Packed for the trip.", 3);
// A record that showing would change (spaces at the ends, bytes of the upper half, a rating the program
// never writes). It only ever stands where no show passes, so it proves that a copy leaves it untouched.
const std::string kOdd = recordBytes("  Wednesday ", " March 04, 1998", "   \x80\x9d\xff caf\xe9\r\n   ", -2);
// A new entry as New Entry writes it: today's stamp, no text, the rating carried from the entry before.
const std::string kNewEntry = recordBytes("Thursday", "March 05, 2026", "", 3);

const std::string kFive = journalBytes({kMonday, kTuesday, kOdd, kThursday, kFriday});

// A window on a journal in a folder of its own, made before the journal is written and loaded later.
struct Window : testing_support::JournalWindow {
    Window() { form.emplace(host); }

    std::string scratch() const { return folder.file("entries.tmp"); }
    QString text() const { return find<QPlainTextEdit>("Text3")->toPlainText(); }
    bool trioEnabled() const {
        return find<QWidget>("cmdAdd")->isEnabled() && find<QWidget>("cmdNext")->isEnabled() &&
               find<QWidget>("cmdPrevious")->isEnabled();
    }
    // Runs Delete from the eraser image or from the menu item.
    void clickDelete(const char* control) {
        if (auto* item = form->findChild<QAction*>(QString::fromLatin1(control))) {
            item->trigger();
        } else {
            QTest::mouseClick(find<controls::ClickableImage>(control), Qt::LeftButton);
        }
    }
};

void expectQuestionShown(const ScriptedHost& host) {
    ASSERT_EQ(host.dialogs().size(), 1u);
    const testing_support::ShownDialog& asked = host.dialogs()[0];
    EXPECT_EQ(asked.text, kQuestion);
    EXPECT_EQ(asked.title, QStringLiteral("Wendle Journal 95"));
    EXPECT_EQ(asked.icon, platform::MessageIcon::None);
    EXPECT_EQ(asked.buttons, platform::MessageButtons::YesNo);
}

struct DeleteCase {
    const char* name = "";
    std::string journal = {};
    int32_t shown = 1;           // the entry shown when Delete runs
    const char* control = "";    // cmdDelete or mnuFileDelete
    std::string leftover = {};   // an entries.tmp left by an earlier deletion, or none
    bool afterNewEntry = false;  // cmdAdd, cmdNext and cmdPrevious disabled, as New Entry leaves them
    bool veryGoodSelected = false;
    std::string after = {};  // entries.dat afterwards
    QString caption = {};
    QString textShown = {};
};

void PrintTo(const DeleteCase& c, std::ostream* out) { *out << c.name; }

class Delete : public testing::TestWithParam<DeleteCase> {};

TEST_P(Delete, RebuildsTheJournalAndShowsTheEntryAtThePlace) {
    const DeleteCase& c = GetParam();
    Window w;
    w.writeJournal(c.journal);
    if (!c.leftover.empty()) writeBytes(w.scratch(), c.leftover);
    w.host.expectMessage(kQuestion, MessageAnswer::Yes);
    ASSERT_TRUE(w.form->Load());
    w.form->goToEntry(c.shown);
    w.form->ShowEntry();
    if (c.veryGoodSelected) w.find<QRadioButton>("Option1")->setChecked(true);
    if (c.afterNewEntry) {
        for (const char* name : {"cmdAdd", "cmdNext", "cmdPrevious"})
            w.find<QWidget>(name)->setEnabled(false);
    }
    // Unsaved text in the entry to delete goes with it.
    w.find<QPlainTextEdit>("Text3")->setPlainText(QStringLiteral("typed, never stored"));
    w.find<QWidget>("cmdNext")->setFocus();

    w.clickDelete(c.control);

    expectQuestionShown(w.host);
    EXPECT_FALSE(w.host.ended());
    EXPECT_TRUE(sameBytes(w.journal(), c.after));
    EXPECT_FALSE(fileExists(w.scratch()));
    EXPECT_EQ(w.form->windowTitle(), c.caption);
    EXPECT_EQ(w.text(), c.textShown);
    EXPECT_TRUE(w.trioEnabled());
    EXPECT_TRUE(w.find<QWidget>("cmdSave")->isEnabled());
    EXPECT_EQ(w.form->focusWidget(), w.find<QWidget>("Text3"));

    // The window writes into the new file: a store after the deletion lands in entries.dat.
    w.find<QPlainTextEdit>("Text3")->setPlainText(QStringLiteral("later"));
    w.form->StoreEntry();
    const int64_t at = int64_t{w.form->currentEntry() - 1} * 6057;
    EXPECT_EQ(w.journal().substr(at + 55, 5), "later");
}

std::string leftoverRecords() {
    std::string records;
    for (int i = 1; i <= 7; ++i)
        records += recordBytes("Sunday", "January 01, 1990", "stale " + std::to_string(i), 1);
    return records;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Delete,
    testing::Values(
        DeleteCase{.name = "FirstOfFive",
                   .journal = kFive,
                   .shown = 1,
                   .control = "cmdDelete",
                   .after = journalBytes({kTuesday, kOdd, kThursday, kFriday}),
                   .caption = "Wendle Journal Entry  1/ 4",
                   .textShown = "Rain all day."},
        DeleteCase{.name = "ThirdOfFive",
                   .journal = kFive,
                   .shown = 3,
                   .control = "mnuFileDelete",
                   .after = journalBytes({kMonday, kTuesday, kThursday, kFriday}),
                   .caption = "Wendle Journal Entry  3/ 4",
                   .textShown = "Letter from Anna."},
        DeleteCase{.name = "LastOfFive",
                   .journal = kFive,
                   .shown = 5,
                   .control = "cmdDelete",
                   .after = journalBytes({kMonday, kTuesday, kOdd, kThursday}),
                   .caption = "Wendle Journal Entry  4/ 4",
                   .textShown = "Letter from Anna."},
        // The empty entry that takes its place keeps the selected option, as any entry rated 0 does.
        DeleteCase{.name = "OnlyEntryWithVeryGoodSelected",
                   .journal = kTuesday,
                   .shown = 1,
                   .control = "mnuFileDelete",
                   .veryGoodSelected = true,
                   .after = recordBytes("", "", "", 5),
                   .caption = "Wendle Journal Entry  1/ 1",
                   .textShown = ""},
        DeleteCase{.name = "NewEntryJustAdded",
                   .journal = journalBytes({kMonday, kTuesday, kOdd, kThursday, kNewEntry}),
                   .shown = 5,
                   .control = "mnuFileDelete",
                   .afterNewEntry = true,
                   .after = journalBytes({kMonday, kTuesday, kOdd, kThursday}),
                   .caption = "Wendle Journal Entry  4/ 4",
                   .textShown = "Letter from Anna."},
        DeleteCase{.name = "EntryBeforeANewEntry",
                   .journal = journalBytes({kMonday, kTuesday, kOdd, kThursday, kNewEntry}),
                   .shown = 4,
                   .control = "cmdDelete",
                   .afterNewEntry = true,
                   .after = journalBytes({kMonday, kTuesday, kOdd, kNewEntry}),
                   .caption = "Wendle Journal Entry  4/ 4",
                   .textShown = ""},
        // More stale records than the new journal holds, so any that survived would show past its end.
        DeleteCase{.name = "LeftoverScratchFile",
                   .journal = kFive,
                   .shown = 1,
                   .control = "cmdDelete",
                   .leftover = leftoverRecords(),
                   .after = journalBytes({kTuesday, kOdd, kThursday, kFriday}),
                   .caption = "Wendle Journal Entry  1/ 4",
                   .textShown = "Rain all day."},
        // 3000 bytes are less than half a record: not an entry, and not copied.
        DeleteCase{.name = "UncountedTail",
                   .journal = kFive + std::string(3000, 'Z'),
                   .shown = 1,
                   .control = "mnuFileDelete",
                   .after = journalBytes({kTuesday, kOdd, kThursday, kFriday}),
                   .caption = "Wendle Journal Entry  1/ 4",
                   .textShown = "Rain all day."}),
    [](const testing::TestParamInfo<DeleteCase>& info) { return std::string(info.param.name); });

TEST(DeleteAnsweredNo, ChangesNothingAndKeepsTheUnsavedText) {
    for (const char* control : {"cmdDelete", "mnuFileDelete"}) {
        SCOPED_TRACE(control);
        Window w;
        w.writeJournal(kFive);
        w.host.expectMessage(kQuestion, MessageAnswer::No);
        ASSERT_TRUE(w.form->Load());
        w.find<QPlainTextEdit>("Text3")->setPlainText(QStringLiteral("not stored yet"));
        w.find<QWidget>("cmdNext")->setFocus();

        w.clickDelete(control);

        expectQuestionShown(w.host);
        EXPECT_TRUE(sameBytes(w.journal(), kFive));
        EXPECT_FALSE(fileExists(w.scratch()));
        EXPECT_EQ(w.text(), QStringLiteral("not stored yet"));
        EXPECT_EQ(w.form->windowTitle(), QStringLiteral("Wendle Journal Entry  5/ 5"));
        EXPECT_EQ(w.form->entryCount(), 5);
        EXPECT_EQ(w.form->focusWidget(), w.find<QWidget>("Text3"));
    }
}

// What the start finds: a journal left only as entries.tmp (an earlier, non-atomic deletion cut between
// removing entries.dat and the rename) is taken back; a scratch file beside a journal
// is a copy that never took the journal's place and is left for the next deletion to remove.
TEST(StartAfterAnInterruptedDeletion, TakesBackAJournalLeftOnlyAsTheScratchFile) {
    const std::string three = journalBytes({kMonday, kTuesday, kThursday});
    const std::string two = journalBytes({kMonday, kFriday});
    struct Case {
        const char* name;
        const std::string* journal;  // nullptr: no entries.dat
        const std::string* scratch;  // nullptr: no entries.tmp
        std::string journalAfter;
        bool scratchAfter;
        QString caption;
    } cases[] = {
        {"scratch only", nullptr, &three, three, false, "Wendle Journal Entry  3/ 3"},
        {"both", &two, &three, two, true, "Wendle Journal Entry  2/ 2"},
        {"journal only", &two, nullptr, two, false, "Wendle Journal Entry  2/ 2"},
        {"neither", nullptr, nullptr, recordBytes("", "", "", 0), false, "Wendle Journal Entry  1/ 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window w;
        if (c.journal) w.writeJournal(*c.journal);
        if (c.scratch) writeBytes(w.scratch(), *c.scratch);
        ASSERT_TRUE(w.form->Load());
        EXPECT_TRUE(sameBytes(w.journal(), c.journalAfter));
        EXPECT_EQ(fileExists(w.scratch()), c.scratchAfter);
        if (c.scratchAfter) {
            EXPECT_TRUE(sameBytes(readBytes(w.scratch()), *c.scratch));
        }
        EXPECT_EQ(w.form->windowTitle(), c.caption);
    }
}

// The files of `folder` that are open in this process and have lost their name: the journals a deletion
// replaced and has not closed yet.
int openReplacedJournals(const std::string& folder) {
    int count = 0;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ignored;
        if (std::filesystem::read_symlink(fd.path(), ignored).string() == folder + "/entries.dat (deleted)")
            ++count;
    }
    return count;
}

// Freeing the blocks of a large replaced journal takes long, so the deletion leaves its close to a thread
// of its own; the old file is closed all the same.
TEST(DeleteAnsweredYes, ClosesTheReplacedJournal) {
    Window w;
    w.writeJournal(kFive);
    w.host.expectMessage(kQuestion, MessageAnswer::Yes);
    ASSERT_TRUE(w.form->Load());
    w.form->show();
    QCoreApplication::processEvents();

    w.clickDelete("mnuFileDelete");
    for (int i = 0; i < 10000 && openReplacedJournals(w.folder.path()) > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(openReplacedJournals(w.folder.path()), 0);
    EXPECT_TRUE(sameBytes(w.journal(), journalBytes({kMonday, kTuesday, kOdd, kThursday})));
}

// Takes the critical failure messages itself and leaves every other dialog to the script.
class FailureHost : public ScriptedHost {
public:
    using ScriptedHost::ScriptedHost;
    std::vector<QString> failures;

    MessageAnswer messageBox(QWidget* parent, const QString& text, const QString& title,
                             platform::MessageIcon icon, platform::MessageButtons buttons) override {
        if (icon != platform::MessageIcon::Critical)
            return ScriptedHost::messageBox(parent, text, title, icon, buttons);
        failures.push_back(text);
        return MessageAnswer::Ok;
    }
};

// A disk that fills up during the copy: the user is told which file could not be written and why, the
// program ends, and the journal stands as it was with no partial copy beside it.
TEST(DeleteOnAFullDisk, ReportsItAndLeavesTheJournalAsItWas) {
    TempFolder folder;
    const QString where = QString::fromStdString(folder.path());
    writeBytes(folder.file("entries.dat"), kFive);
    FailureHost host(where);
    host.expectMessage(kQuestion, MessageAnswer::Yes);
    Form1 form(host);
    ASSERT_TRUE(form.Load());
    form.goToEntry(2);
    form.ShowEntry();
    {
        testing_support::ScopedSysCalls restore;
        testing_support::failEveryWrite<ENOSPC>();
        form.findChild<QAction*>("mnuFileDelete")->trigger();
    }
    EXPECT_TRUE(host.ended());
    ASSERT_EQ(host.failures.size(), 1u);
    EXPECT_EQ(host.failures[0], QStringLiteral("Wendle Journal 95 cannot write ") + where +
                                    QStringLiteral("/entries.tmp: No space left on device."));
    EXPECT_TRUE(sameBytes(readBytes(folder.file("entries.dat")), kFive));
    EXPECT_FALSE(fileExists(folder.file("entries.tmp")));
}

// The number the counter had reached at the rename, caught by a wrapper around the counted call.
int gRenameCall = 0;
int (*gCountedRename)(const char*, const char*) = nullptr;
const FailNthCall* gCounter = nullptr;
int noteRename(const char* from, const char* to) {
    const int result = gCountedRename(from, to);
    gRenameCall = gCounter->calls();
    return result;
}

// Every file-system call of a deletion, made to fail in turn. Whatever fails, the next start finds one
// whole journal: the old one while the rename over entries.dat has not happened, the new one from then on.
TEST(DeleteCrashSafety, AFailureAtAnyCallLeavesTheOldOrTheNewJournalWhole) {
    // The entry to delete is shown first, so it has to be one that showing leaves as it is.
    const std::string kWednesday = recordBytes("Wednesday", "March 04, 1998", "Letter to Anna.", 1);
    const std::string before = journalBytes({kMonday, kTuesday, kWednesday, kThursday, kFriday});
    const std::string deleted = journalBytes({kMonday, kTuesday, kThursday, kFriday});

    int calls = 0;
    {
        Window w;
        w.writeJournal(before);
        w.host.expectMessage(kQuestion, MessageAnswer::Yes);
        ASSERT_TRUE(w.form->Load());
        w.form->goToEntry(3);
        w.form->ShowEntry();
        FailNthCall counter(0);
        gCounter = &counter;
        gCountedRename = store::sysCalls().rename;
        store::sysCalls().rename = noteRename;
        w.clickDelete("mnuFileDelete");
        calls = counter.calls();
        ASSERT_TRUE(sameBytes(w.journal(), deleted));
    }
    ASSERT_GT(gRenameCall, 0);

    for (int k = 1; k <= calls; ++k) {
        SCOPED_TRACE("call " + std::to_string(k) + " of " + std::to_string(calls));
        TempFolder folder;
        const QString where = QString::fromStdString(folder.path());
        writeBytes(folder.file("entries.dat"), before);
        {
            FailureHost host(where);
            host.expectMessage(kQuestion, MessageAnswer::Yes);
            Form1 form(host);
            ASSERT_TRUE(form.Load());
            form.goToEntry(3);
            form.ShowEntry();
            {
                FailNthCall fail(k);
                form.findChild<QAction*>("mnuFileDelete")->trigger();
                EXPECT_TRUE(fail.hasFailed());
            }
            EXPECT_TRUE(host.ended());
            ASSERT_EQ(host.failures.size(), 1u);
            EXPECT_TRUE(host.failures[0].startsWith(QStringLiteral("Wendle Journal 95 cannot ")));
            if (k == gRenameCall) {
                EXPECT_EQ(host.failures[0], QStringLiteral("Wendle Journal 95 cannot rename ") + where +
                                                QStringLiteral("/entries.tmp: Input/output error."));
            }
            // The program has ended: no command touches a file any more, whatever the user still clicks.
            FailNthCall count(0);
            form.findChild<QAction*>("mnuFileDelete")->trigger();
            form.findChild<QAction*>("mnuFileSave")->trigger();
            form.findChild<QAction*>("mnuFileExit")->trigger();
            EXPECT_EQ(count.calls(), 0);
        }

        ScriptedHost host(where);
        Form1 form(host);
        ASSERT_TRUE(form.Load());
        const bool committed = k > gRenameCall;
        EXPECT_TRUE(sameBytes(readBytes(folder.file("entries.dat")), committed ? deleted : before))
            << (committed ? "the new journal" : "the old journal");
        EXPECT_EQ(form.entryCount(), committed ? 4 : 5);
    }
}

}  // namespace
