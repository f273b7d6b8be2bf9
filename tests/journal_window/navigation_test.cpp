// Next, Previous, New Entry and Save, driven as the user drives them: clicks on the controls, the menu
// items, typing into the text box. Each case starts from a journal file, runs a few commands and checks
// the file byte for byte, what the window shows, which controls are enabled, where the focus is, and the
// beeps and message boxes in the order they came.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <optional>
#include <string>
#include <vector>

#include "controls/announcer.h"
#include "controls/status_bar.h"
#include "journal_window/form1.h"
#include "store/entry_record.h"
#include "tests/support/fault_injection.h"
#include "tests/support/file_bytes.h"
#include "tests/support/journal_window_fixture.h"
#include "tests/support/same_bytes.h"
#include "tests/support/scripted_host.h"
#include "tests/support/temp_folder.h"

namespace {

using journal_window::Form1;
using platform::MessageIcon;
using testing_support::recordBytes;

// An entry made on an earlier day, as a journal holds it.
std::string oldEntry(int n, int16_t rating) {
    return recordBytes("Monday", "March 02, 2026", "Entry " + std::to_string(n), rating);
}

// Entries 1 to count, rated 1, 2, 3, 4, 5, 1, ... unless the last one's rating is given.
std::vector<std::string> oldJournal(int count, std::optional<int16_t> lastRating = std::nullopt) {
    std::vector<std::string> records;
    for (int n = 1; n <= count; ++n) records.push_back(oldEntry(n, static_cast<int16_t>((n - 1) % 5 + 1)));
    if (lastRating) records.back() = oldEntry(count, *lastRating);
    return records;
}

std::vector<std::string> with(std::vector<std::string> records, std::initializer_list<std::string> more) {
    records.insert(records.end(), more.begin(), more.end());
    return records;
}

std::vector<std::string> replaced(std::vector<std::string> records, int n, std::string record) {
    records[n - 1] = std::move(record);
    return records;
}

// A new entry as the fixed clock of the tests stamps it: Thursday, March 5, 2026.
std::string newEntry(std::string_view text, int16_t rating) {
    return recordBytes("Thursday", "March 05, 2026", text, rating);
}

enum class Step { Next, Previous, Press, Add, MenuNew, Save, MenuSave, Type, Rate };
struct Do {
    Step step;
    QString text{};  // what Type types, the option Rate clicks, the button Press presses
};

struct Shown {
    QString text;  // "beep" for the system beep
    MessageIcon icon = MessageIcon::None;
    bool operator==(const Shown&) const = default;
};
const Shown kBeep{QStringLiteral("beep")};
const Shown kNoneAfter{QStringLiteral("No entries after this one!"), MessageIcon::Exclamation};
const Shown kNonePrior{QStringLiteral("No entries prior to this one."), MessageIcon::Exclamation};
const Shown kSaved{QStringLiteral("Entry Saved")};

struct Window {
    QString caption;
    QString day;
    QString date;
    QString text;
    QString option;  // the selected option, "" for none
};

struct Case {
    const char* name;
    std::vector<std::string> before;
    std::vector<Do> steps;
    std::vector<std::string> after;
    Window window;
    bool trioEnabled;  // cmdAdd, cmdNext and cmdPrevious
    bool saveEnabled;
    const char* focus;  // the control with the focus; nullptr: where it was before the steps
    std::vector<Shown> shown = {};
    enum { Unchecked, NoCall, SomeCall } fileCalls = Unchecked;  // calls on the file during the steps
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

std::string str(const QString& text) { return text.toStdString(); }

std::string describe(const Shown& s) {
    return s.text.toStdString() + (s.icon == MessageIcon::Exclamation ? " (!)"
                                   : s.icon == MessageIcon::Critical  ? " (X)"
                                                                      : "");
}

// The journal file holds these records, back to back; a failure names the record and the byte.
void expectRecords(const std::string& actual, const std::vector<std::string>& expected) {
    std::string all;
    for (const std::string& record : expected) all += record;
    EXPECT_TRUE(testing_support::sameBytes(actual, all));
}

// The journal window over these records, driven as the user drives it.
struct UserWindow : testing_support::JournalWindow {
    explicit UserWindow(const std::vector<std::string>& journal) {
        std::string bytes;
        for (const std::string& record : journal) bytes += record;
        writeJournal(bytes);
    }

    // Opens the window as Form3's OK does, shows it and makes it the active window, so that focus moves
    // as it does on a desktop.
    void open() {
        ASSERT_TRUE(load());
        form->show();
        QApplication::setActiveWindow(&*form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&*form));
    }

    QPlainTextEdit* text3() const { return find<QPlainTextEdit>(QStringLiteral("Text3")); }

    void run(const Do& d) {
        auto click = [this](const char* name) {
            QTest::mouseClick(find<QWidget>(QString::fromLatin1(name)), Qt::LeftButton);
        };
        auto trigger = [this](const char* name) { find<QAction>(QString::fromLatin1(name))->trigger(); };
        switch (d.step) {
            case Step::Next: click("cmdNext"); break;
            case Step::Previous: click("cmdPrevious"); break;
            case Step::Press:
                // A press that does not come from the pointer, such as a screen reader's, leaves the focus
                // where it was; only the command itself moves it.
                find<QAbstractButton>(d.text)->click();
                break;
            case Step::Add: click("cmdAdd"); break;
            case Step::MenuNew: trigger("mnuFileNew"); break;
            case Step::Save: click("cmdSave"); break;
            case Step::MenuSave: trigger("mnuFileSave"); break;
            case Step::Type:
                // Into the box, as the user does, and on at the end of the text.
                QTest::mouseClick(text3()->viewport(), Qt::LeftButton);
                QTest::keyClick(text3(), Qt::Key_End, Qt::ControlModifier);
                QTest::keyClicks(text3(), d.text);
                break;
            case Step::Rate: QTest::mouseClick(find<QRadioButton>(d.text), Qt::LeftButton); break;
        }
    }
};

class Commands : public testing::TestWithParam<Case> {};

TEST_P(Commands, LeaveFileWindowAndControlsAsTheUserExpects) {
    const Case& c = GetParam();
    UserWindow journal(c.before);
    for (const Shown& s : c.shown) {
        if (!(s == kBeep)) journal.host.expectMessage(s.text);
    }
    journal.open();
    if (HasFatalFailure()) return;

    QWidget* focusBefore = QApplication::focusWidget();
    {
        std::optional<testing_support::FailNthCall> counter;
        if (c.fileCalls != Case::Unchecked) counter.emplace(0);
        for (const Do& d : c.steps) journal.run(d);
        if (c.fileCalls == Case::NoCall) {
            EXPECT_EQ(counter->calls(), 0) << "calls on the file";
        } else if (c.fileCalls == Case::SomeCall) {
            EXPECT_GT(counter->calls(), 0) << "calls on the file";
        }
    }

    expectRecords(journal.journal(), c.after);

    Form1& form = *journal.form;
    EXPECT_EQ(str(form.windowTitle()), str(c.window.caption));
    EXPECT_EQ(str(journal.find<QLabel>(QStringLiteral("labelDay"))->text()), str(c.window.day));
    EXPECT_EQ(str(journal.find<QLabel>(QStringLiteral("labelDate"))->text()), str(c.window.date));
    EXPECT_EQ(str(journal.text3()->toPlainText()), str(c.window.text));
    QString selected;
    for (const char* name : {"Option1", "Option2", "Option3", "Option4", "Option5"}) {
        if (journal.find<QRadioButton>(QString::fromLatin1(name))->isChecked())
            selected += QString::fromLatin1(name);
    }
    EXPECT_EQ(str(selected), str(c.window.option));
    // Panel 1 shows the position the caption ends with.
    EXPECT_TRUE(c.window.caption.endsWith(
        journal.find<controls::StatusBar>(QStringLiteral("StatusBar1"))->panelText(1)));

    for (const char* name : {"cmdAdd", "cmdNext", "cmdPrevious"}) {
        EXPECT_EQ(journal.find<QWidget>(QString::fromLatin1(name))->isEnabled(), c.trioEnabled) << name;
    }
    EXPECT_EQ(journal.find<QWidget>(QStringLiteral("cmdSave"))->isEnabled(), c.saveEnabled);
    for (const char* name : {"mnuFileNew", "mnuFileSave"}) {
        EXPECT_TRUE(journal.find<QAction>(QString::fromLatin1(name))->isEnabled()) << name;
    }

    ASSERT_NE(QApplication::focusWidget(), nullptr);
    if (c.focus) {
        EXPECT_EQ(str(QApplication::focusWidget()->objectName()), c.focus);
    } else {
        EXPECT_EQ(QApplication::focusWidget(), focusBefore) << "the focus moved";
    }

    std::vector<std::string> expectedEvents, events;
    std::vector<std::string> expectedDialogs, dialogs;
    for (const Shown& s : c.shown) {
        expectedEvents.push_back(str(s.text));
        if (!(s == kBeep)) expectedDialogs.push_back(describe(s));
    }
    for (const QString& e : journal.host.events()) events.push_back(str(e));
    EXPECT_EQ(events, expectedEvents);
    for (const testing_support::ShownDialog& d : journal.host.dialogs()) {
        dialogs.push_back(describe({d.text, d.icon}));
        EXPECT_EQ(d.title, platform::kApplicationTitle) << d.text.toStdString();
        EXPECT_EQ(d.buttons, platform::MessageButtons::Ok) << d.text.toStdString();
    }
    EXPECT_EQ(dialogs, expectedDialogs);
    EXPECT_FALSE(journal.host.ended());
}

const QString kThursday = QStringLiteral("Thursday");
const QString kMarch05 = QStringLiteral("March 05, 2026");
const QString kMonday = QStringLiteral("Monday");
const QString kMarch02 = QStringLiteral("March 02, 2026");

Window oldShown(int n, int count, const char* option, const QString& text = {}) {
    return {QStringLiteral("Wendle Journal Entry  %1/ %2").arg(n).arg(count), kMonday, kMarch02,
            text.isEmpty() ? QStringLiteral("Entry %1").arg(n) : text, QString::fromLatin1(option)};
}
Window newShown(int count, const char* option, const QString& text = {}) {
    return {QStringLiteral("Wendle Journal Entry  %1/ %1").arg(count), kThursday, kMarch05, text,
            QString::fromLatin1(option)};
}

INSTANTIATE_TEST_SUITE_P(
    Navigation, Commands,
    testing::Values(
        Case{.name = "NextInAOneEntryJournalBeepsAndWarns",
             .before = {oldEntry(1, 0)},
             .steps = {{Step::Next}},
             .after = {oldEntry(1, 0)},
             .window = oldShown(1, 1, ""),
             .trioEnabled = true,
             .saveEnabled = true,
             .focus = "cmdNext",
             .shown = {kBeep, kNoneAfter},
             .fileCalls = Case::NoCall},
        Case{.name = "PreviousInAOneEntryJournalBeepsAndWarns",
             .before = {oldEntry(1, 0)},
             .steps = {{Step::Previous}},
             .after = {oldEntry(1, 0)},
             .window = oldShown(1, 1, ""),
             .trioEnabled = true,
             .saveEnabled = true,
             .focus = "cmdPrevious",
             .shown = {kBeep, kNonePrior},
             .fileCalls = Case::NoCall},
        Case{.name = "NextAtTheLastKeepsTheEditUnstored",
             .before = oldJournal(3),
             .steps = {{Step::Type, QStringLiteral(" typed")}, {Step::Press, QStringLiteral("cmdNext")}},
             .after = oldJournal(3),
             .window = oldShown(3, 3, "Option3", QStringLiteral("Entry 3 typed")),
             .trioEnabled = true,
             .saveEnabled = true,
             .focus = "cmdNext",
             .shown = {kBeep, kNoneAfter},
             .fileCalls = Case::NoCall},
        Case{.name = "SaveAfterTheWarningStoresTheEdit",
             .before = oldJournal(3),
             .steps = {{Step::Type, QStringLiteral(" typed")}, {Step::Next}, {Step::Save}},
             .after = replaced(oldJournal(3), 3, recordBytes("Monday", "March 02, 2026", "Entry 3 typed", 3)),
             .window = oldShown(3, 3, "Option3", QStringLiteral("Entry 3 typed")),
             .trioEnabled = true,
             .saveEnabled = false,
             .focus = "cmdNext",
             .shown = {kBeep, kNoneAfter, kSaved}},
        Case{.name = "PreviousStoresTheEditThenShowsTheEntryBefore",
             .before = oldJournal(2),
             .steps = {{Step::Type, QStringLiteral(" typed")},
                       {Step::Rate, QStringLiteral("Option1")},
                       {Step::Press, QStringLiteral("cmdPrevious")}},
             .after = replaced(oldJournal(2), 2, recordBytes("Monday", "March 02, 2026", "Entry 2 typed", 5)),
             .window = oldShown(1, 2, "Option5"),
             .trioEnabled = true,
             .saveEnabled = true,
             .focus = "cmdPrevious"},
        Case{.name = "PreviousTwiceThenNextComesBackToTheMiddle",
             .before = oldJournal(3),
             .steps = {{Step::Previous}, {Step::Previous}, {Step::Next}},
             .after = oldJournal(3),
             .window = oldShown(2, 3, "Option4"),
             .trioEnabled = true,
             .saveEnabled = true,
             .focus = "cmdNext"},
        Case{.name = "NewEntryAfterTheLastCarriesItsRating",
             .before = oldJournal(7, 4),
             .steps = {{Step::Add}},
             .after = with(oldJournal(7, 4), {newEntry("", 4)}),
             .window = newShown(8, "Option2"),
             .trioEnabled = false,
             .saveEnabled = true,
             .focus = "Text3"},
        Case{.name = "NewEntryAfterAnUnratedEntryIsUnrated",
             .before = {oldEntry(1, 0)},
             .steps = {{Step::Add}},
             .after = {oldEntry(1, 0), newEntry("", 0)},
             .window = newShown(2, ""),
             .trioEnabled = false,
             .saveEnabled = true,
             .focus = "Text3"},
        Case{.name = "NewEntryFromAnEarlierEntryAppendsAfterTheLast",
             .before = oldJournal(3),
             .steps = {{Step::Previous}, {Step::Previous}, {Step::Type, QStringLiteral("!")}, {Step::Add}},
             .after = with(replaced(oldJournal(3), 1, recordBytes("Monday", "March 02, 2026", "Entry 1!", 1)),
                           {newEntry("", 1)}),
             .window = newShown(4, "Option5"),
             .trioEnabled = false,
             .saveEnabled = true,
             .focus = "Text3"},
        Case{.name = "NewEntryTwiceFromTheMenuStoresTheFirstAsShown",
             .before = oldJournal(1),
             .steps = {{Step::MenuNew}, {Step::Type, QStringLiteral("first")}, {Step::MenuNew}},
             .after = with(oldJournal(1), {newEntry("first", 1), newEntry("", 1)}),
             .window = newShown(3, "Option5"),
             .trioEnabled = false,
             .saveEnabled = true,
             .focus = "Text3"},
        Case{.name = "DisabledControlsRunNothingWhileTheMenuStillAdds",
             .before = oldJournal(2),
             .steps = {{Step::Add}, {Step::Next}, {Step::Previous}, {Step::Add}, {Step::MenuNew}},
             .after = with(oldJournal(2), {newEntry("", 2), newEntry("", 2)}),
             .window = newShown(4, "Option4"),
             .trioEnabled = false,
             .saveEnabled = true,
             .focus = "Text3"},
        Case{.name = "SaveOfAnUnchangedEntryConfirms",
             .before = oldJournal(2),
             .steps = {{Step::Save}},
             .after = oldJournal(2),
             .window = oldShown(2, 2, "Option4"),
             .trioEnabled = true,
             .saveEnabled = false,
             .focus = nullptr,
             .shown = {kSaved},
             .fileCalls = Case::SomeCall},
        Case{.name = "SaveFromTheMenuRunsWhileTheImageIsDisabled",
             .before = oldJournal(2),
             .steps = {{Step::Save}, {Step::Rate, QStringLiteral("Option1")}, {Step::Save}, {Step::MenuSave}},
             .after = replaced(oldJournal(2), 2, oldEntry(2, 5)),
             .window = oldShown(2, 2, "Option1"),
             .trioEnabled = true,
             .saveEnabled = false,
             .focus = "Option1",
             .shown = {kSaved, kSaved}},
        Case{.name = "SaveAfterNewEntryEnablesMovingAndNextThenWarns",
             .before = oldJournal(2),
             .steps = {{Step::Add}, {Step::Type, QStringLiteral("today")}, {Step::Save}, {Step::Next}},
             .after = with(oldJournal(2), {newEntry("today", 2)}),
             .window = newShown(3, "Option4", QStringLiteral("today")),
             .trioEnabled = true,
             .saveEnabled = false,
             .focus = "cmdNext",
             .shown = {kSaved, kBeep, kNoneAfter}},
        Case{.name = "TypingAfterSaveEnablesSaveAgainWithoutStoring",
             .before = oldJournal(2),
             .steps = {{Step::Save}, {Step::Type, QStringLiteral("x")}},
             .after = oldJournal(2),
             .window = oldShown(2, 2, "Option4", QStringLiteral("Entry 2x")),
             .trioEnabled = true,
             .saveEnabled = true,
             .focus = "Text3",
             .shown = {kSaved}},
        Case{.name = "MovingAfterSaveEnablesSaveAgain",
             .before = oldJournal(2),
             .steps = {{Step::Save}, {Step::Previous}},
             .after = oldJournal(2),
             .window = oldShown(1, 2, "Option5"),
             .trioEnabled = true,
             .saveEnabled = true,
             .focus = "cmdPrevious",
             .shown = {kSaved}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The day of the month keeps its leading zero, and the names follow the clock of the moment of adding.
TEST(NewEntry, StampsTheWeekdayAndTheLongDateOfTheClock) {
    struct Stamp {
        QDateTime now;
        const char* day;
        const char* date;
    };
    const Stamp stamps[] = {
        {QDateTime(QDate(2026, 11, 1), QTime(0, 0)), "Sunday", "November 01, 2026"},
        {QDateTime(QDate(2027, 1, 9), QTime(23, 59, 59)), "Saturday", "January 09, 2027"},
        {QDateTime(QDate(2026, 12, 25), QTime(12, 0)), "Friday", "December 25, 2026"},
    };
    for (const Stamp& s : stamps) {
        SCOPED_TRACE(s.date);
        UserWindow journal(oldJournal(1));
        journal.host.setNow(s.now);
        journal.open();
        if (HasFatalFailure()) return;
        journal.run({Step::MenuNew});
        expectRecords(journal.journal(), with(oldJournal(1), {recordBytes(s.day, s.date, "", 1)}));
        EXPECT_EQ(journal.find<QLabel>(QStringLiteral("labelDay"))->text(), QString::fromLatin1(s.day));
        EXPECT_EQ(journal.find<QLabel>(QStringLiteral("labelDate"))->text(), QString::fromLatin1(s.date));
    }
}

// The stamp holds names the record can keep: the language's own where the code page has its letters,
// with their marks dropped where it lacks them, and the English names where it has not a language's letters
// at all, never question marks. Qt's own locale data, whatever locales the system has.
TEST(NewEntry, StampsNamesTheCodePageHolds) {
    struct Stamp {
        const char* locale;
        const char* day;  // the record's bytes, Windows-1252
        const char* date;
    };
    const Stamp stamps[] = {
        {"en_US", "Thursday", "March 05, 2026"}, {"de_DE", "Donnerstag", "M\xE4rz 05, 2026"},
        {"cs_CZ", "ctvrtek", "brezna 05, 2026"},  // čtvrtek, března
        {"ru_RU", "Thursday", "March 05, 2026"}, {"el_GR", "Thursday", "March 05, 2026"},
        {"ja_JP", "Thursday", "March 05, 2026"},
    };
    const QLocale before;
    for (const Stamp& s : stamps) {
        SCOPED_TRACE(s.locale);
        QLocale::setDefault(QLocale(QString::fromLatin1(s.locale)));
        UserWindow journal(oldJournal(1));
        journal.open();
        if (HasFatalFailure()) break;
        journal.run({Step::MenuNew});
        expectRecords(journal.journal(), with(oldJournal(1), {recordBytes(s.day, s.date, "", 1)}));
        EXPECT_EQ(journal.find<QLabel>(QStringLiteral("labelDay"))->text(), QString::fromLatin1(s.day));
        EXPECT_EQ(journal.find<QLabel>(QStringLiteral("labelDate"))->text(), QString::fromLatin1(s.date));
    }
    QLocale::setDefault(before);
}

// A write that fails is reported and ends the program: Save never confirms it, New Entry leaves the
// entries written before it, and the window runs no further command.
TEST(FailedWrite, EndsTheProgramWithoutConfirming) {
    struct Failure {
        const char* name;
        Step step;
        int failingCall;
        std::vector<std::string> after;
    };
    const std::string edited = recordBytes("Monday", "March 02, 2026", "Entry 2 typed", 2);
    const Failure failures[] = {
        // The first write of a run looks at the journal and its name for a change from outside (calls 2
        // and 3), reads the record it replaces and the journal's inode and length, creates, checks and
        // flushes the redo file and the folder (calls 4 to 11); call 12 writes the journal. The append
        // after it (its flush, the spent mark, the redo file's close and the look at what the write left
        // are 13 to 16) looks again (17 and 18), reads, takes the length, opens, checks, writes and
        // flushes its redo record, then writes at 25.
        {"save", Step::Save, 12, oldJournal(2)},
        {"new entry, storing the entry shown", Step::MenuNew, 12, oldJournal(2)},
        {"new entry, appending", Step::MenuNew, 25, replaced(oldJournal(2), 2, edited)},
        {"previous", Step::Previous, 12, oldJournal(2)},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.name);
        UserWindow journal(oldJournal(2));
        journal.host.expectMessage(QStringLiteral("Wendle Journal 95 cannot write %1: Input/output error.")
                                       .arg(QString::fromStdString(journal.journalPath())));
        journal.open();
        if (HasFatalFailure()) return;
        journal.run({Step::Type, QStringLiteral(" typed")});
        {
            testing_support::FailNthCall fail(f.failingCall);
            journal.run({f.step});
            EXPECT_TRUE(fail.hasFailed());
        }
        EXPECT_TRUE(journal.host.ended());
        EXPECT_EQ(journal.host.exitStatus(), 1);
        journal.run({Step::MenuSave});
        EXPECT_TRUE(journal.host.scriptDone());
        ASSERT_EQ(journal.host.dialogs().size(), 1u);
        EXPECT_EQ(journal.host.dialogs()[0].icon, MessageIcon::Critical);
        expectRecords(journal.journal(), f.after);
    }
}

}  // namespace

namespace {

// What the window's announcer was shown to say, in order: a screen reader speaks each showing.
struct Spoken : QObject {
    QStringList said;
    explicit Spoken(QWidget* announcer) { announcer->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) said << static_cast<QWidget*>(watched)->accessibleName();
        return false;
    }
};

// Each move is said in one sentence, with the rating as the options show it: an entry stored without a
// rating takes the one still selected, and is said with it; with none selected it is said as not rated.
TEST(SpokenMoves, EachMoveIsOneSentenceWithTheRatingShown) {
    UserWindow journal({oldEntry(1, 3), oldEntry(2, 0)});
    journal.open();
    if (HasFatalFailure()) return;
    auto* announcer = journal.find<controls::Announcer>("announcer");
    QCoreApplication::processEvents();
    EXPECT_EQ(announcer->said(), QStringLiteral("Entry 2 of 2, Monday, March 02, 2026, not rated"));
    Spoken spoken(announcer);
    journal.run({Step::Previous});
    QCoreApplication::processEvents();
    journal.run({Step::Next});
    QCoreApplication::processEvents();
    EXPECT_EQ(spoken.said,
              (QStringList{QStringLiteral("Entry 1 of 2, Monday, March 02, 2026, rated Average"),
                           QStringLiteral("Entry 2 of 2, Monday, March 02, 2026, rated Average")}));
}

// A search that finds, from the rating of a Good day to an Average one: the focus follows the rating
// chosen, and the entry found is said once, also when it is the entry shown.
TEST(SpokenMoves, SearchSaysTheEntryFoundAndTheFocusFollowsItsRating) {
    UserWindow journal({oldEntry(1, 3), oldEntry(2, 4)});
    journal.open();
    if (HasFatalFailure()) return;
    Spoken spoken(journal.find<QWidget>("announcer"));
    QCoreApplication::processEvents();
    spoken.said.clear();
    journal.find<QRadioButton>("Option2")->setFocus();
    for (int i = 0; i < 2; ++i) {
        journal.host.expectInput(QStringLiteral("Enter text to search for"), QStringLiteral("entry"));
        QTest::mouseClick(journal.find<QWidget>("cmdSearch"), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(spoken.said,
              QStringList(2, QStringLiteral("Entry 1 of 2, Monday, March 02, 2026, rated Average")));
    EXPECT_TRUE(journal.find<QRadioButton>("Option3")->hasFocus());
}

}  // namespace
