// The Search command, clicked as the user clicks it: which entry it lands on, the dialogs it shows, and
// what it leaves in the window and in the file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "controls/clickable_image.h"
#include "controls/progress_bar.h"
#include "controls/status_bar.h"
#include "journal_window/form1.h"
#include "journal_window/record_text.h"
#include "journal_window/search_text.h"
#include "store/code_page.h"
#include "store/fixed_text.h"
#include "tests/support/fault_injection.h"
#include "tests/support/journal_window_fixture.h"

namespace {

using journal_window::Form1;
using platform::MessageButtons;
using platform::MessageIcon;
using testing_support::JournalTest;
using testing_support::recordBytes;
using testing_support::ShownDialog;

const QString kPrompt = QStringLiteral("Enter text to search for");
const QString kCredit =
    QStringLiteral("Wendle Journal 95 was written by its author, with thanks to every diarist.");

std::string entry(std::string_view text, int16_t rating) {
    return recordBytes("Monday", "March 02, 2026", text, rating);
}

// Entries with the given texts, rated 1 to 5 in turn, so that showing any of them changes no byte.
std::string journalOf(const std::vector<std::string>& texts) {
    std::string bytes;
    for (size_t i = 0; i < texts.size(); ++i) bytes += entry(texts[i], static_cast<int16_t>(i % 5 + 1));
    return bytes;
}

class SearchTest : public JournalTest {
protected:
    void click(Form1& form, const char* image = "cmdSearch") {
        QTest::mouseClick(control<controls::ClickableImage>(form, image), Qt::LeftButton);
    }

    // Types at the end of the entry shown, as the user does, without storing it.
    void type(Form1& form, const QString& text) {
        auto* box = control<QPlainTextEdit>(form, "Text3");
        box->moveCursor(QTextCursor::End);
        QTest::keyClicks(box, text);
    }

    // The input dialog, then the messages, each with the title, icon and buttons it must have.
    void expectDialogs(const std::vector<QString>& messages) {
        const std::vector<ShownDialog>& shown = host_.dialogs();
        ASSERT_EQ(shown.size(), messages.size() + 1);
        EXPECT_EQ(shown[0].kind, ShownDialog::Kind::Input);
        EXPECT_EQ(shown[0].text, kPrompt);
        EXPECT_EQ(shown[0].title, QStringLiteral("Search"));
        EXPECT_FALSE(shown[0].masked);
        for (size_t i = 0; i < messages.size(); ++i) {
            const ShownDialog& d = shown[i + 1];
            EXPECT_EQ(d.kind, ShownDialog::Kind::Message);
            EXPECT_EQ(d.text, messages[i]);
            EXPECT_EQ(d.title, QStringLiteral("Wendle Journal 95"));
            EXPECT_EQ(d.icon, MessageIcon::None);
            EXPECT_EQ(d.buttons, MessageButtons::Ok);
        }
        EXPECT_EQ(host_.beeps(), 0);
    }
};

struct SearchCase {
    const char* name;
    std::vector<std::string> texts;  // entries 1 to n, as Windows-1252 bytes; the last one is shown
    QString typed;                   // what the user answers; "" is Cancel
    int32_t shownAfter;              // the entry the window shows afterwards
    std::vector<QString> messages;   // after the input dialog
};

void PrintTo(const SearchCase& c, std::ostream* out) { *out << c.name; }

class Search : public SearchTest, public testing::WithParamInterface<SearchCase> {};

TEST_P(Search, LandsOnTheFirstMatchingEntryOrSaysSo) {
    const SearchCase& c = GetParam();
    writeJournal(journalOf(c.texts));
    auto form = start();
    const std::string before = journal();
    host_.expectInput(kPrompt, c.typed);
    for (const QString& m : c.messages) host_.expectMessage(m);

    click(*form);

    EXPECT_TRUE(host_.scriptDone());
    expectDialogs(c.messages);
    EXPECT_EQ(form->currentEntry(), c.shownAfter);
    EXPECT_EQ(shownText(*form), journal_window::textFromField(store::trimSpaces(c.texts[c.shownAfter - 1])));
    // Every record the walk read or wrote back holds what it held: the entries here are already in the
    // form the window shows.
    EXPECT_EQ(journal(), before);
}

const QString kUmbrella = QString(QChar(0x2602));             // not in the code page
const QString kFace = QString::fromUtf8("\xF0\x9F\x98\x80");  // beyond the first 65536 characters

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, Search, testing::Values(
    SearchCase{"FindsInAnyLetterCaseBeforeTheEntryShown", {"Sunny", "It RAINED", "rain again"}, "rain", 2, {}},
    SearchCase{"NotFound", {"Sunny", "Dry"}, "rain", 2, {"Text : RAIN not found!"}},
    SearchCase{"Cancel", {"rain", "dry"}, "", 2, {}},
    SearchCase{"LeadingBlankIsKept", {"rain at dawn", "no rain"}, " rain", 2, {}},
    SearchCase{"EntryBlanksAreTrimmedBeforeTheTest", {"   rain at dawn", "dry"}, " rain", 2,
               {"Text :  RAIN not found!"}},
    SearchCase{"NumberSignFindsADigit", {"no digits", "day 3", "4"}, "#", 2, {}},
    SearchCase{"QuestionMarkFindsTheFirstNonBlankEntry", {"", ".", "x"}, "?", 2, {}},
    SearchCase{"ListIsUpperCasedToo", {"that hat", "a Bat flew", "cat"}, "[a-c]at", 2, {}},
    SearchCase{"DownwardRangeFindsNothing", {"a", "m"}, "[m-a]", 2, {"Text : [M-A] not found!"}},
    SearchCase{"AccentedLettersIgnoreCase", {"tea", "CAF\xC9 au lait", "milk"}, QString::fromUtf8("café"), 2, {}},
    SearchCase{"SharpSIsNotDoubled", {"STRASSE", "Stra\xDF" "e"}, QString::fromUtf8("straße"), 2, {}},
    SearchCase{"PlumtwistCreditThenNotFound", {"a", "b"}, "plumTwist", 2,
               {kCredit, "Text : PLUMTWIST not found!"}},
    SearchCase{"PlumtwistCreditThenFound", {"a plumtwist", "b"}, "PLUMTWIST", 1, {kCredit}},
    SearchCase{"PlumtwistOnlyWhole", {"a", "b"}, "plumtwist ", 2, {"Text : PLUMTWIST  not found!"}},
    SearchCase{"UnclosedListIsInvalid", {"[rain", "b"}, "[rain", 2, {"Text : [RAIN is not a valid search text."}},
    // A character the code page cannot hold is in no entry; it is never the "?" that stands for any.
    SearchCase{"UnheldCharacterMatchesNothing", {"rainy day", "rain?"}, "rain" + kUmbrella, 2,
               {"Text : RAIN" + kUmbrella + " not found!"}},
    SearchCase{"UnheldPairMatchesNothing", {"rainy day", "rain?"}, "rain" + kFace, 2,
               {"Text : RAIN" + kFace + " not found!"}},
    SearchCase{"UnheldCharacterAddsNothingToAList", {"x", "?"}, "[" + kUmbrella + "]", 2,
               {"Text : [" + kUmbrella + "] not found!"}},
    SearchCase{"UnheldCharacterBesideAListMember", {"ran", "rain", "x"}, "ra[i" + kUmbrella + "]n", 2, {}},
    SearchCase{"UnheldCharacterExcludesNothing", {"", "x", "y"}, "[!" + kUmbrella + "]", 2, {}},
    SearchCase{"RangeToAnUnheldCharacterAddsNothing", {"cot", "bot", "x"}, "[b" + kUmbrella + "-z]ot", 2, {}},
    SearchCase{"MembersAroundAnUnheldRangeStay", {"y", "-", "x"}, "[xa-" + kUmbrella + "-z]", 2, {}},
    SearchCase{"UnheldCharacterCannotCloseAList", {"[", "b"}, "[" + kUmbrella, 2,
               {"Text : [" + kUmbrella + " is not a valid search text."}}
), [](const testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(SearchTest, FoundEntryIsShownAndOnlyTheShownRecordsAreWritten) {
    // Entry 2 matches and has no rating; entries 1 and 2 still carry the blanks of an old journal.
    writeJournal(entry("  dry day  ", 2) + entry("  wet: Rain  ", 0) + entry("  rain again", 4));
    auto form = start();
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    type(*form, QStringLiteral(" unsaved"));
    QWidget* focus = QApplication::focusWidget();
    host_.expectInput(kPrompt, QStringLiteral("rain"));

    click(*form);

    expectDialogs({});
    EXPECT_EQ(form->currentEntry(), 2);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Wendle Journal Entry  2/ 3"));
    EXPECT_EQ(shownText(*form), QStringLiteral("wet: Rain"));
    EXPECT_TRUE(control<QRadioButton>(*form, "Option2")->isChecked());  // kept from entry 3
    EXPECT_EQ(control<controls::ProgressBar>(*form, "ProgressBar1")->value(), 2);
    EXPECT_EQ(control<controls::StatusBar>(*form, "StatusBar1")->panelText(1), QStringLiteral(" 2/ 3"));
    EXPECT_TRUE(control<QWidget>(*form, "cmdSave")->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), focus);
    // Entry 1 was only read; entry 3 kept what was typed; entry 2 is stored as it is now shown.
    EXPECT_EQ(journal(), entry("  dry day  ", 2) + entry("wet: Rain", 4) + entry("rain again unsaved", 4));
}

TEST_F(SearchTest, EveryWayOutKeepsWhatWasTypedAndChangesNothingElse) {
    for (const QString& answer : {QString(), QStringLiteral("snow"), QStringLiteral("[snow")}) {
        SCOPED_TRACE(answer.toStdString());
        writeJournal(journalOf({"rain", "sun"}));
        auto form = start();
        type(*form, QStringLiteral(" unsaved"));
        host_.expectInput(kPrompt, answer);
        if (answer == QLatin1String("snow")) host_.expectMessage(QStringLiteral("Text : SNOW not found!"));
        if (answer == QLatin1String("[snow"))
            host_.expectMessage(QStringLiteral("Text : [SNOW is not a valid search text."));

        click(*form);

        EXPECT_TRUE(host_.scriptDone());
        EXPECT_EQ(form->currentEntry(), 2);
        EXPECT_EQ(shownText(*form), QStringLiteral("sun unsaved"));
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Wendle Journal Entry  2/ 2"));
        EXPECT_EQ(journal(), journalOf({"rain", "sun unsaved"}));
    }
}

TEST_F(SearchTest, EverySearchStartsAtTheFirstEntry) {
    writeJournal(journalOf({"rain", "sun", "rain and sun", "fog"}));
    auto form = start();
    struct Step {
        const char* typed;
        int32_t found;
    };
    // From entry 4 back to 1, then on past the entry shown to 2, and again from the start.
    for (const Step& s :
         {Step{"rain", 1}, Step{"sun", 2}, Step{"rain", 1}, Step{"and", 3}, Step{"rain", 1}}) {
        SCOPED_TRACE(s.typed);
        host_.expectInput(kPrompt, QString::fromLatin1(s.typed));
        click(*form);
        EXPECT_EQ(form->currentEntry(), s.found);
    }
    EXPECT_TRUE(host_.scriptDone());
    EXPECT_EQ(journal(), journalOf({"rain", "sun", "rain and sun", "fog"}));
}

// The search stores the entry shown first and shows it again, whichever way the window was changed: what
// was typed or rated is kept, the cursor goes to the start, Save is enabled even where nothing changed, and
// with no change the same bytes stay.
TEST_F(SearchTest, StoresTheEntryShownFirstAndShowsItAgain) {
    struct Change {
        const char* name;
        std::function<void(Form1&)> make;
        const char* text;
        int16_t rating;
    };
    const Change changes[] = {
        {"nothing", [](Form1&) {}, "stored text", 3},
        {"typed", [this](Form1& form) { type(form, QStringLiteral(" unsaved")); }, "stored text unsaved", 3},
        {"rated", [](Form1& form) { control<QRadioButton>(form, "Option1")->click(); }, "stored text", 5},
        {"cursor moved",
         [](Form1& form) {
             control<QPlainTextEdit>(form, "Text3")->moveCursor(QTextCursor::End, QTextCursor::KeepAnchor);
         },
         "stored text", 3},
        {"saved",
         [this](Form1& form) {
             host_.expectMessage(QStringLiteral("Entry Saved"));
             click(form, "cmdSave");
         },
         "stored text", 3},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        writeJournal(entry("one", 2) + entry("stored text", 3));
        auto form = start();
        change.make(*form);
        host_.expectInput(kPrompt, QString());

        click(*form);

        EXPECT_TRUE(host_.scriptDone());
        EXPECT_EQ(shownText(*form), QString::fromLatin1(change.text));
        EXPECT_TRUE(control<QRadioButton>(*form, ("Option" + std::to_string(6 - change.rating)).c_str())
                        ->isChecked());
        const QTextCursor cursor = control<QPlainTextEdit>(*form, "Text3")->textCursor();
        EXPECT_EQ(cursor.position(), 0);
        EXPECT_FALSE(cursor.hasSelection());
        EXPECT_TRUE(control<QWidget>(*form, "cmdSave")->isEnabled());
        EXPECT_EQ(journal(), entry("one", 2) + entry(change.text, change.rating));
    }
}

}  // namespace
