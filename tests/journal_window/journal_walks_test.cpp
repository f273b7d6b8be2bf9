// The commands that pass over the whole journal (Life-Graph, Search) against the step-by-step walks they
// stand for, on random journals: the same files, totals, dialogs and window. And the busy cursor of the
// three long commands, Delete included.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <cerrno>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "controls/clickable_image.h"
#include "controls/command3d.h"
#include "controls/progress_bar.h"
#include "controls/status_bar.h"
#include "graph/form2.h"
#include "journal_window/form1.h"
#include "journal_window/record_text.h"
#include "journal_window/search_text.h"
#include "matcher/wildcard_match.h"
#include "store/code_page.h"
#include "store/entry_file.h"
#include "store/fixed_text.h"
#include "store/sys_calls.h"
#include "tests/support/fault_injection.h"
#include "tests/support/file_bytes.h"
#include "tests/support/journal_window_fixture.h"
#include "tests/support/recording_host.h"
#include "tests/support/same_bytes.h"
#include "tests/support/temp_folder.h"

namespace {

using journal_window::Form1;
using testing_support::recordBytes;
using testing_support::sameBytes;

const QString kPrompt = QStringLiteral("Enter text to search for");
const QString kCredit =
    QStringLiteral("Wendle Journal 95 was written by its author, with thanks to every diarist.");

// What the user sees of the journal window, and what a later command starts from.
struct WindowState {
    int32_t current, count;
    QString title, day, date, text;
    int cursor;
    int selected;  // 1 to 5 for Option1 to Option5, 0 for none
    int barValue, barMaximum;
    QString panel1;
    bool saveEnabled;
    bool operator==(const WindowState&) const = default;
};

void PrintTo(const WindowState& s, std::ostream* out) {
    *out << s.current << "/" << s.count << " \"" << s.title.toStdString() << "\" day \""
         << s.day.toStdString() << "\" date \"" << s.date.toStdString() << "\" text \""
         << s.text.left(40).toStdString() << "\"... cursor " << s.cursor << " option " << s.selected
         << " bar " << s.barValue << "/" << s.barMaximum << " panel \"" << s.panel1.toStdString()
         << "\" save " << s.saveEnabled;
}

// One journal window on a folder of its own. Its host answers every input dialog with the input answer,
// every message with OK (Yes to a question), and notes with each dialog whether the busy cursor was up.
struct Window : testing_support::JournalWindowOf<testing_support::AnsweringHost> {
    void load(const std::string& bytes) { ASSERT_TRUE(JournalWindowOf::load(bytes)); }
    WindowState state() const {
        int selected = 0;
        for (int i = 1; i <= 5; ++i) {
            if (find<QRadioButton>(("Option" + std::to_string(i)).c_str())->isChecked()) selected = i;
        }
        const auto* box = find<QPlainTextEdit>("Text3");
        const auto* bar = find<controls::ProgressBar>("ProgressBar1");
        return {form->currentEntry(),
                form->entryCount(),
                form->windowTitle(),
                find<QLabel>("labelDay")->text(),
                find<QLabel>("labelDate")->text(),
                journal_window::rawText(*box),
                box->textCursor().position(),
                selected,
                bar->value(),
                bar->maximum(),
                find<controls::StatusBar>("StatusBar1")->panelText(1),
                find<QWidget>("cmdSave")->isEnabled()};
    }
};

// Random journals of the kind that showing changes: blanks at both ends of every field, ratings outside
// 1 to 5 (0, -1, 7), line breaks whole and lone, bytes of the upper half, texts that fill their field.
class RandomJournals {
public:
    explicit RandomJournals(uint32_t seed) : random_(seed) {}

    uint32_t below(uint32_t bound) { return static_cast<uint32_t>(random_() % bound); }

    std::string text(size_t longest) {
        static const char* const kPieces[] = {"rain", "Rain", "sun",  "a",    "e",  "cat", "bat",
                                              " ",    "  ",   "\r\n", "\r",   "\n", "7",   "x",
                                              "\xE9", "\xC9", "\xA0", "\x80", "\t", "r"};
        std::string made(below(4), ' ');
        const size_t length =
            below(6) == 0 ? longest : below(static_cast<uint32_t>(std::min<size_t>(longest, 120)));
        while (made.size() < length) made += kPieces[below(std::size(kPieces))];
        made.resize(std::min(made.size(), longest));
        if (made.size() < longest) made += std::string(below(4), ' ');
        return made;
    }

    int16_t rating() {
        static const int16_t kRatings[] = {0, 0, 1, 2, 3, 4, 5, -1, 7};
        return kRatings[below(std::size(kRatings))];
    }

    std::string journal(int entries) {
        std::string bytes;
        for (int n = 0; n < entries; ++n) bytes += recordBytes(text(20), text(35), text(6000), rating());
        return bytes;
    }

    // A search text: a piece of some entry's text, a wildcard made of one, or one that is in no entry.
    QString pattern(const std::string& journal) {
        switch (below(6)) {
            case 0: return QStringLiteral("zq");
            case 1: return QStringLiteral("#");
            case 2: return QStringLiteral("[a-c]at");
            default: break;
        }
        const size_t records = journal.size() / 6057;
        const std::string stored = journal.substr(below(static_cast<uint32_t>(records)) * 6057 + 55, 6000);
        const std::string_view trimmed = store::trimSpaces(stored);
        if (trimmed.empty()) return QStringLiteral("?");
        const size_t at = below(static_cast<uint32_t>(trimmed.size()));
        std::string piece(trimmed.substr(at, 1 + below(5)));
        if (below(3) == 0) piece[below(static_cast<uint32_t>(piece.size()))] = '?';
        if (below(4) == 0) piece = "?" + piece;
        if (below(4) == 0) piece = "*" + piece + "*e";
        if (piece.find('[') != std::string::npos) return QStringLiteral("[");
        return journal_window::textFromField(piece);
    }

private:
    std::mt19937 random_;
};

// The window as the user may leave it before a command: on any entry, some rating chosen by hand or none,
// some text typed and not stored; and a last record that the file now holds only in part.
struct Start {
    int32_t shown;
    int option;  // 0: leave the options as they are
    QString typed;
    int64_t cutTo;  // the file's length; -1 leaves it
};

void prepare(Window& w, const Start& s) {
    w.form->goToEntry(s.shown);
    w.form->ShowEntry();
    if (s.cutTo >= 0) {
        ASSERT_EQ(truncate(w.journalPath().c_str(), s.cutTo), 0);
        // A file cut short under the window is a change from outside, which the window reads again and
        // tells at its next look: here, before anything is typed, so that both windows start the command
        // compared from the same journal.
        w.form->runWindowEvent([&w] { w.form->ShowEntry(); });
    }
    if (s.option != 0) w.find<QRadioButton>(("Option" + std::to_string(s.option)).c_str())->click();
    if (!s.typed.isEmpty()) {
        auto* box = w.find<QPlainTextEdit>("Text3");
        box->moveCursor(QTextCursor::End);
        QTest::keyClicks(box, s.typed);
    }
}

Start randomStart(RandomJournals& random, int32_t entries) {
    Start s{};
    s.shown = 1 + static_cast<int32_t>(random.below(static_cast<uint32_t>(entries)));
    s.option = static_cast<int>(random.below(7));
    if (s.option > 5) s.option = 0;
    s.typed = random.below(2) ? QStringLiteral(" typed") : QString();
    s.cutTo = random.below(3) == 0
                  ? int64_t{entries - 1} * 6057 + random.below(6057)
                  : (random.below(4) == 0 ? int64_t{entries - 2} * 6057 + random.below(2 * 6057) : -1);
    return s;
}

// The walk of the command as it was first built, one ShowEntry after the other, after storing the entry
// shown: the reference.
int32_t lifeGraphStepByStep(Form1& form) {
    form.StoreEntry();
    form.goToEntry(1);
    form.showCurrentEntry();
    int32_t total = 1;
    while (form.currentEntry() < form.entryCount()) {
        for (int option = 1; option <= 5; ++option) {
            const auto* button = form.findChild<QRadioButton*>(QStringLiteral("Option%1").arg(option));
            if (button->isChecked()) total += 6 - option;
        }
        form.goToEntry(form.currentEntry() + 1);
        form.showCurrentEntry();
    }
    return total;
}

TEST(LifeGraphPass, LeavesWhatTheStepByStepWalkLeaves) {
    RandomJournals random(20260305);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int entries = 6 + static_cast<int>(random.below(round < 35 ? 12 : 400));
        const std::string journal = random.journal(entries);
        const Start start = randomStart(random, entries);

        Window walked, passed;
        walked.load(journal);
        passed.load(journal);
        prepare(walked, start);
        prepare(passed, start);
        ASSERT_TRUE(sameBytes(passed.journal(), walked.journal()));
        // Typing into a full entry beeps; the command itself adds nothing.
        const std::vector<QString> eventsBefore = passed.host.events();

        const int32_t total = lifeGraphStepByStep(*walked.form);
        passed.find<controls::Command3D>("cmdLifeGraph")->click();

        EXPECT_TRUE(sameBytes(passed.journal(), walked.journal()));
        EXPECT_EQ(passed.state(), walked.state());
        EXPECT_FALSE(passed.form->isVisible());
        graph::Form2* graphWindow = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* form2 = qobject_cast<graph::Form2*>(top); form2 && form2->isVisible())
                graphWindow = form2;
        }
        ASSERT_NE(graphWindow, nullptr);
        const auto* bar = graphWindow->findChild<controls::ProgressBar*>(QStringLiteral("ProgressBar1"));
        EXPECT_EQ(bar->minimum(), 1);
        EXPECT_EQ(bar->maximum(), 5 * passed.form->entryCount());
        EXPECT_EQ(bar->value(), total);
        EXPECT_EQ(passed.host.events(), eventsBefore);
        graphWindow->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The Search command as it was first built: every tested entry read on its own, and the entry shown shown
// again for each one, after storing the entry shown.
void searchStepByStep(Window& w) {
    Form1& form = *w.form;
    testing_support::AnsweringHost& host = w.host;
    form.StoreEntry();
    form.ShowEntry();
    const QString answer = host.inputBox(&form, kPrompt, QStringLiteral("Search"), false);
    if (answer.isEmpty()) return;
    auto tell = [&](const QString& text) {
        host.messageBox(&form, text, platform::kApplicationTitle, platform::MessageIcon::None,
                        platform::MessageButtons::Ok);
    };
    const journal_window::SearchText search = journal_window::searchTextFrom(answer);
    if (search.shown == QLatin1String("PLUMTWIST")) tell(kCredit);
    const auto pattern = matcher::compileWildcard(search.pattern);
    if (!pattern) {
        tell(QStringLiteral("Text : ") + search.shown + QStringLiteral(" is not a valid search text."));
        return;
    }
    store::EntryFile file = store::OpenEntryFile(w.journalPath());
    store::EntryRecord record;
    for (int32_t entry = 1; entry <= form.entryCount(); ++entry) {
        store::ReadEntryRecord(file, entry, record);
        form.ShowEntry();
        const std::string upper =
            store::upperCaseBytes(store::trimSpaces(store::fieldText(record.EntryText)));
        if (pattern->matches(upper)) {
            form.StoreEntry();
            form.goToEntry(entry);
            form.ShowEntry();
            return;
        }
    }
    tell(QStringLiteral("Text : ") + search.shown + QStringLiteral(" not found!"));
}

TEST(SearchPass, FindsWhatTheStepByStepSearchFinds) {
    RandomJournals random(19980305);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int entries = 1 + static_cast<int>(random.below(round < 50 ? 10 : 500));
        const std::string journal = random.journal(entries);
        const Start start = randomStart(random, entries);
        const QString answer = round % 15 == 0 ? QStringLiteral("plumtwist") : random.pattern(journal);
        SCOPED_TRACE(answer.toStdString());

        Window walked, passed;
        walked.load(journal);
        passed.load(journal);
        prepare(walked, start);
        prepare(passed, start);
        walked.host.setInputAnswer(answer);
        passed.host.setInputAnswer(answer);

        searchStepByStep(walked);
        QTest::mouseClick(passed.find<controls::ClickableImage>("cmdSearch"), Qt::LeftButton);

        EXPECT_EQ(passed.host.dialogs(), walked.host.dialogs());
        EXPECT_EQ(passed.host.events(), walked.host.events());
        EXPECT_EQ(passed.state(), walked.state());
        EXPECT_TRUE(sameBytes(passed.journal(), walked.journal()));
    }
}

// Journals made to catch a quick test of the records that passes over one it should not: the word's rarest
// letter in both cases, accented capitals and the code page's other pairs, the word at the very ends of
// the trimmed text or only in the blanks around it, in the day or the date field, and in a last record the
// file holds only in part. The fast search must find what the step-by-step one finds.
struct PrefilterCase {
    const char* name;
    std::vector<std::string> texts;  // one record each; a text of "day:" or "date:" puts what follows there
    QString answer;
    int32_t found;       // the entry the search finds, 0 for none
    int64_t cutTo = -1;  // the file's length; -1 leaves it
};

void PrintTo(const PrefilterCase& c, std::ostream* out) { *out << c.name; }

class SearchPrefilter : public testing::TestWithParam<PrefilterCase> {};

TEST_P(SearchPrefilter, FindsWhatTheStepByStepSearchFinds) {
    const PrefilterCase& c = GetParam();
    std::string journal;
    for (const std::string& text : c.texts) {
        if (text.rfind("day:", 0) == 0) {
            journal += recordBytes(text.substr(4), "March 02, 2026", "no such word here", 2);
        } else if (text.rfind("date:", 0) == 0) {
            journal += recordBytes("Monday", text.substr(5), "no such word here", 2);
        } else {
            journal += recordBytes("Monday", "March 02, 2026", text, 2);
        }
    }
    Window walked, passed;
    walked.load(journal);
    passed.load(journal);
    const Start start{1, 0, QString(), c.cutTo};
    prepare(walked, start);
    prepare(passed, start);
    walked.host.setInputAnswer(c.answer);
    passed.host.setInputAnswer(c.answer);

    searchStepByStep(walked);
    QTest::mouseClick(passed.find<controls::ClickableImage>("cmdSearch"), Qt::LeftButton);

    EXPECT_EQ(passed.host.dialogs(), walked.host.dialogs());
    EXPECT_EQ(passed.host.events(), walked.host.events());
    EXPECT_EQ(passed.state(), walked.state());
    EXPECT_TRUE(sameBytes(passed.journal(), walked.journal()));
    // The case must show what it is named for, or the comparison above proves little.
    ASSERT_FALSE(passed.host.dialogs().empty());
    EXPECT_EQ(passed.host.dialogs().back().text.endsWith(QStringLiteral(" not found!")), c.found == 0);
    if (c.found != 0) {
        EXPECT_EQ(passed.form->currentEntry(), c.found);
    }
}

const std::string kProse = "the quiet river ran past the garden wall where we sat ";
const std::string kFull = [] {
    std::string text;
    while (text.size() < 6000) text += kProse;
    return text.substr(0, 6000);
}();

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, SearchPrefilter, testing::Values(
    PrefilterCase{"RareLetterInBothCasesWithoutTheWord",
                  {kProse + "bbb BBB Bow bow rainbo rain-bow", kProse + "the RAINBoW rose " + kProse}, "rainbow", 2},
    PrefilterCase{"WordInCapitals", {kProse, kProse + "RAINBOW"}, "Rainbow", 2},
    PrefilterCase{"AccentedCapitalInTheText", {kProse + "cafe", kProse + "CAF\xC9 au lait"}, QStringLiteral(u"café"), 2},
    PrefilterCase{"AccentedSmallLetterInTheText", {kProse + "CAFE", kProse + "caf\xE9" + kProse}, QStringLiteral(u"CAFÉ"), 2},
    PrefilterCase{"CodePagePairs", {kProse + "\x9Akoda c\x9Cur \x9Eupa", kProse + "\x8Akoda c\x9Cur \x9E" "upa \xFFz"},
                  QStringLiteral(u"škoda cŒur župa Ÿz"), 2},
    PrefilterCase{"DivisionSignIsNoLetter", {kProse + "1\xF7" "2", kProse + "1\xD7" "2"}, QStringLiteral(u"1×2"), 2},
    PrefilterCase{"WordIsTheWholeText", {"rainbo", "rainbow"}, "rainbow", 2},
    PrefilterCase{"WordAtTheStartOfAFullText", {kProse, "Rainbow" + kFull.substr(7)}, "rainbow", 2},
    PrefilterCase{"WordAtTheEndOfAFullText", {kProse, kFull.substr(0, 5993) + "rainboW"}, "rainbow", 2},
    PrefilterCase{"LeadingBlankOnlyBeforeTheTrimmedText", {"   rainbow " + kProse, "xyz rainbow"}, " rainbow", 2},
    PrefilterCase{"TrailingBlankOnlyInTheFill", {kProse + "rainbow", "   rainbow"}, "rainbow ", 0},
    PrefilterCase{"BlanksOnlyInTheFill", {"a b", "c d"}, "   ", 0},
    PrefilterCase{"WordOnlyInTheDay", {"day:Rainbow", kProse}, "rainbow", 0},
    PrefilterCase{"WordOnlyInTheDate", {"date:rainbow 01, 2026", kProse}, "rainbow", 0},
    // Cut past half of the last record, so that it is still counted when the window reads the file again.
    PrefilterCase{"WordInTheHeldPartOfTheLastRecord",
                  {kProse, kProse, kFull.substr(0, 3030) + " under the rainbow bridge"}, "rainb", 3,
                  2 * 6057 + 55 + 3030 + 16},
    PrefilterCase{"WordCutOffWithTheLastRecord",
                  {kProse, kProse, kFull.substr(0, 3030) + " under the rainbow bridge"}, "rainbow", 0,
                  2 * 6057 + 55 + 3030 + 16},
    PrefilterCase{"WildcardsAroundTheWord", {kProse + "rainbox", kProse + "a rainbow"}, "?rainbo[uvw]", 2}
), [](const testing::TestParamInfo<PrefilterCase>& info) { return std::string(info.param.name); });
// clang-format on

// The cost of a search in system calls does not grow with every entry: the records are read many to a
// read, and the entry shown is not read and written back again for each.
TEST(SearchPass, ReadsTheJournalInBlocks) {
    int calls[2] = {};
    const int sizes[2] = {2, 500};
    for (int i = 0; i < 2; ++i) {
        Window w;
        std::string journal;
        for (int n = 1; n <= sizes[i]; ++n) journal += recordBytes("Monday", "March 02, 2026", "dry", 3);
        w.load(journal);
        w.host.setInputAnswer(QStringLiteral("rain"));
        testing_support::FailNthCall count(0);
        QTest::mouseClick(w.find<controls::ClickableImage>("cmdSearch"), Qt::LeftButton);
        calls[i] = count.calls();
        ASSERT_FALSE(w.host.dialogs().empty());
        const testing_support::ShownDialog& told = w.host.dialogs().back();
        EXPECT_EQ(told.text, QStringLiteral("Text : RAIN not found!"));
        EXPECT_EQ(told.title, QStringLiteral("Wendle Journal 95"));
        EXPECT_EQ(told.icon, platform::MessageIcon::None);
        EXPECT_EQ(told.buttons, platform::MessageButtons::Ok);
    }
    // 500 records are three blocks of 173, two records one.
    EXPECT_LE(calls[1], calls[0] + 2);
}

// A failure of any call of the search is reported, ends the program and leaves the file as it was.
TEST(SearchPass, AFailureAtAnyCallIsReportedAndChangesNothing) {
    std::string journal;
    for (int n = 1; n <= 200; ++n)
        journal += recordBytes("Monday", "March 02, 2026", "dry " + std::to_string(n), 2);
    int calls = 0;
    {
        Window w;
        w.load(journal);
        w.host.setInputAnswer(QStringLiteral("rain"));
        testing_support::FailNthCall count(0);
        QTest::mouseClick(w.find<controls::ClickableImage>("cmdSearch"), Qt::LeftButton);
        calls = count.calls();
    }
    ASSERT_GT(calls, 2);
    for (int k = 1; k <= calls; ++k) {
        SCOPED_TRACE("call " + std::to_string(k) + " of " + std::to_string(calls));
        Window w;
        w.load(journal);
        w.host.setInputAnswer(QStringLiteral("rain"));
        {
            testing_support::FailNthCall fail(k);
            QTest::mouseClick(w.find<controls::ClickableImage>("cmdSearch"), Qt::LeftButton);
            EXPECT_TRUE(fail.hasFailed());
        }
        EXPECT_TRUE(w.host.ended());
        ASSERT_FALSE(w.host.dialogs().empty());
        EXPECT_TRUE(w.host.lastDialogText().startsWith(QStringLiteral("Wendle Journal 95 cannot ")));
        EXPECT_TRUE(w.host.lastDialogText().contains(QString::fromStdString(w.journalPath())));
        EXPECT_EQ(w.journal(), journal);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

// The busy cursor, as the store's calls see it while the command works, and as each dialog sees it.
bool gBusySeen = false;
bool gFailWhenBusy = false;  // fail the first call made under the busy cursor

bool probe() {
    const QCursor* cursor = QApplication::overrideCursor();
    const bool busy = cursor != nullptr && cursor->shape() == Qt::WaitCursor;
    gBusySeen = gBusySeen || busy;
    if (busy && gFailWhenBusy) {
        gFailWhenBusy = false;
        errno = EIO;
        return false;
    }
    return true;
}
ssize_t probedPread(int fd, void* b, size_t c, off_t o) {
    return probe() ? store::realSysCalls().pread(fd, b, c, o) : -1;
}
ssize_t probedPwrite(int fd, const void* b, size_t c, off_t o) {
    return probe() ? store::realSysCalls().pwrite(fd, b, c, o) : -1;
}
ssize_t probedCopy(int a, off_t* ao, int b, off_t* bo, size_t c, unsigned f) {
    return probe() ? store::realSysCalls().copy_file_range(a, ao, b, bo, c, f) : -1;
}

struct CursorCase {
    const char* name;
    std::function<void(Window&)> run;
    std::vector<QString> dialogsBefore;  // the dialogs that come before the work
};

void PrintTo(const CursorCase& c, std::ostream* out) { *out << c.name; }

class BusyCursor : public testing::TestWithParam<CursorCase> {};

// The cursor is up while the command reads and writes, and gone before any dialog that waits for the user
// (the question before the work, the failure's report after it) and once the command has ended.
TEST_P(BusyCursor, IsUpWhileTheCommandWorksAndGoneOnEveryWayOut) {
    const CursorCase& c = GetParam();
    for (const bool failing : {false, true}) {
        SCOPED_TRACE(failing ? "a call of the work fails" : "the command succeeds");
        Window w;
        std::string journal;
        for (int n = 1; n <= 8; ++n)
            journal += recordBytes("Monday", "March 02, 2026", "dry " + std::to_string(n), 2);
        w.load(journal);
        w.form->show();
        w.host.setInputAnswer(QStringLiteral("rain"));
        testing_support::ScopedSysCalls restore;
        store::sysCalls().pread = probedPread;
        store::sysCalls().pwrite = probedPwrite;
        store::sysCalls().copy_file_range = probedCopy;
        gBusySeen = false;
        gFailWhenBusy = failing;

        c.run(w);

        EXPECT_TRUE(gBusySeen) << "no call of the command's work ran under the busy cursor";
        EXPECT_FALSE(gFailWhenBusy) << "the failure was not made";
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        const std::vector<testing_support::ShownDialog>& dialogs = w.host.dialogs();
        ASSERT_GE(dialogs.size(), c.dialogsBefore.size() + (failing ? 1 : 0));
        for (const testing_support::ShownDialog& dialog : dialogs) {
            SCOPED_TRACE(dialog.text.toStdString());
            EXPECT_FALSE(dialog.busy) << "a dialog waited for the user under the busy cursor";
        }
        for (size_t i = 0; i < c.dialogsBefore.size(); ++i)
            EXPECT_TRUE(dialogs[i].text.startsWith(c.dialogsBefore[i]));
        if (failing) {
            EXPECT_TRUE(w.host.lastDialogText().startsWith(QStringLiteral("Wendle Journal 95 cannot ")));
        }
        EXPECT_EQ(w.host.ended(), failing);
        gFailWhenBusy = false;
    }
}

// Putting the cursor up lets the event loop run once; a close of the window waiting there is handled
// then, and stores the entry and ends the program as Exit does. The command goes no further: no entry
// deleted, found or shown, no graph window, no message.
TEST_P(BusyCursor, AWindowClosedWhileTheCursorGoesUpEndsTheCommandThere) {
    const CursorCase& c = GetParam();
    Window w;
    std::string journal;
    for (int n = 1; n <= 8; ++n)
        journal += recordBytes("Monday", "March 02, 2026", n == 3 ? "rain" : "dry " + std::to_string(n), 2);
    w.load(journal);
    w.form->show();
    w.host.setInputAnswer(QStringLiteral("rain"));
    const WindowState before = w.state();
    QCoreApplication::postEvent(&*w.form, new QCloseEvent);

    c.run(w);

    EXPECT_TRUE(w.host.ended());
    EXPECT_EQ(w.journal(), journal);
    EXPECT_EQ(w.host.dialogs().size(), c.dialogsBefore.size());
    EXPECT_EQ(w.state().current, before.current);
    EXPECT_EQ(w.state().count, before.count);
    for (QWidget* window : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<graph::Form2*>(window) != nullptr && window->isVisible())
            << "a graph window";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, BusyCursor,
    testing::Values(
        CursorCase{"LifeGraph", [](Window& w) { w.find<controls::Command3D>("cmdLifeGraph")->click(); }, {}},
        CursorCase{"Search",
                   [](Window& w) {
                       QTest::mouseClick(w.find<controls::ClickableImage>("cmdSearch"), Qt::LeftButton);
                   },
                   {kPrompt}},
        CursorCase{"Delete",
                   [](Window& w) { w.find<QAction>("mnuFileDelete")->trigger(); },
                   {QStringLiteral("Delete this entry?")}}),
    [](const testing::TestParamInfo<CursorCase>& info) { return std::string(info.param.name); });

}  // namespace
