// Showing and storing the entry: what the window shows of a record, and what it writes back.
#include "journal_window/form1.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QWindow>
#include <array>

#include "controls/clickable_image.h"
#include "controls/command3d.h"
#include "controls/progress_bar.h"
#include "controls/status_bar.h"
#include "journal_window/form3.h"
#include "tests/support/journal_window_fixture.h"

namespace {

using journal_window::Form1;
using testing_support::JournalTest;
using testing_support::recordBytes;
using testing_support::storedRating;
using testing_support::storedText;

// Follows a journal record between entries.dat and the window: the tests write raw record bytes or
// type into the controls, load, show or store the entry, then compare the controls, the file or
// both. Showing an entry also writes it back, so loading alone can change the file. A journal has
// to be written before start() for the new window to open on it. The last test stands apart from
// the fixture and reaches the journal window through the title window's button.
class ShowEntryTest : public JournalTest {
protected:
    // Which of Option1 to Option5 are selected, as "10000" for Option1 alone.
    static std::string selection(const Form1& form) {
        std::string marks;
        // The position of a mark is the option's number, and ratings run the other way: rating r
        // selects option 6 - r, so 5 gives "10000" and 1 gives "00001".
        for (const char* name : {"Option1", "Option2", "Option3", "Option4", "Option5"}) {
            marks += control<QRadioButton>(form, name)->isChecked() ? '1' : '0';
        }
        return marks;
    }
    static controls::ClickableImage* saveImage(const Form1& form) {
        return control<controls::ClickableImage>(form, "cmdSave");
    }
};

TEST_F(ShowEntryTest, FirstStartWithoutJournalShowsAndWritesOneEmptyEntry) {
    auto form = start();
    // No file was written before start(), so loading has to make the first entry itself instead of
    // reporting zero entries.
    EXPECT_EQ(form->entryCount(), 1);
    EXPECT_EQ(form->currentEntry(), 1);
    EXPECT_EQ(control<QLabel>(*form, "labelDay")->text(), QString());
    EXPECT_EQ(control<QLabel>(*form, "labelDate")->text(), QString());
    EXPECT_EQ(shownText(*form), QString());
    EXPECT_EQ(selection(*form), "00000");
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Wendle Journal Entry  1/ 1"));
    auto* status = control<controls::StatusBar>(*form, "StatusBar1");
    EXPECT_EQ(status->panelText(1), QStringLiteral(" 1/ 1"));
    // Panels 2 and 3 are filled although the record's day and date are blank, so they do not come
    // from the record.
    EXPECT_EQ(status->panelText(2), QStringLiteral("Thursday"));
    EXPECT_EQ(status->panelText(3), QStringLiteral("3/5/26"));
    for (int panel = 1; panel <= 3; ++panel)
        EXPECT_EQ(status->panelBevel(panel), controls::StatusBar::Bevel::Inset);
    EXPECT_EQ(control<controls::ProgressBar>(*form, "ProgressBar1")->value(), 1);
    EXPECT_TRUE(saveImage(*form)->isEnabled());

    const std::string bytes = journal();
    // One record is 20 bytes of day, 35 of date, 6000 of text and 2 of rating, 6057 in all. A new
    // one has spaces in the first 6055 bytes and a rating of zero, which selects no option.
    ASSERT_EQ(bytes.size(), 6057u);
    EXPECT_EQ(bytes.substr(0, 6055), std::string(6055, ' '));
    EXPECT_EQ(bytes.substr(6055), std::string(2, '\0'));
    EXPECT_TRUE(host_.dialogs().empty());
}

TEST_F(ShowEntryTest, OpensAtTheNewestOfTwelveEntries) {
    std::string twelve;
    // Each entry has its own date and text, so showing the wrong record cannot pass for the
    // twelfth.
    for (int n = 1; n <= 12; ++n) {
        twelve +=
            recordBytes("Monday", "March " + std::to_string(n) + ", 2026", "entry " + std::to_string(n), 2);
    }
    writeJournal(twelve);
    auto form = start();
    EXPECT_EQ(form->currentEntry(), 12);
    EXPECT_TRUE(form->windowTitle().endsWith(QStringLiteral("Entry  12/ 12")))
        << form->windowTitle().toStdString();
    EXPECT_EQ(control<controls::StatusBar>(*form, "StatusBar1")->panelText(1), QStringLiteral(" 12/ 12"));
    EXPECT_EQ(control<QLabel>(*form, "labelDay")->text(), QStringLiteral("Monday"));
    EXPECT_EQ(control<QLabel>(*form, "labelDate")->text(), QStringLiteral("March 12, 2026"));
    EXPECT_EQ(shownText(*form), QStringLiteral("entry 12"));
    // Rating 2 selects Option4, since 6 - 2 = 4.
    EXPECT_EQ(selection(*form), "00010");
    auto* bar = control<controls::ProgressBar>(*form, "ProgressBar1");
    EXPECT_EQ(bar->value(), 12);
    EXPECT_GE(bar->maximum(), 12);
    // Already in the form the window shows, so the write-back changes nothing.
    EXPECT_EQ(journal(), twelve);
}

TEST_F(ShowEntryTest, RatingSelectsItsOptionOrLeavesTheSelection) {
    struct Case {
        const char* name;
        int16_t before;  // the rating of the entry shown first
        int16_t shown;   // the rating of the entry shown next
        // Expected marks after the second show, in the form selection() returns.
        const char* selection;
        // Expected rating in the file after that show. A selected option decides it: 0 shown after
        // 4 leaves Option2 selected, and 4 is written back. With no option selected the record's
        // own number stays, even 7 or -1.
        int16_t stored;
    } const cases[] = {
        {"3 after 5", 5, 3, "00100", 3},
        {"1 after 2", 2, 1, "00001", 1},
        {"0 after 4 takes Good", 4, 0, "01000", 4},
        {"7 after 4 acts as 0", 4, 7, "01000", 4},
        {"-1 after 4 acts as 0", 4, -1, "01000", 4},
        {"0 in a fresh window", 0, 0, "00000", 0},
        {"7 in a fresh window is kept", 7, 7, "00000", 7},
        {"-1 in a fresh window is kept", -1, -1, "00000", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one folder, so each replaces the file and makes a new window; no
        // selection carries over from the case before.
        writeJournal(recordBytes("Friday", "March 06, 2026", "rated", c.before));
        auto form = start();
        // The next entry to show stands in the same place, as when moving to an entry. Written there by
        // the test, it is a change from outside, which the window reads and tells.
        writeJournal(recordBytes("Friday", "March 06, 2026", "rated", c.shown));
        host_.expectMessage(QStringLiteral(
            "Another program (a sync tool, or this journal open on another machine) changed entries.dat "
            "while it was open here. Its changes have been kept, and the journal was read again."));
        // The show runs as a window event, because that is where the outside change is noticed and
        // told.
        form->runWindowEvent([&form] { form->ShowEntry(); });
        EXPECT_EQ(selection(*form), c.selection);
        EXPECT_EQ(storedRating(journal(), 1), c.stored);
    }
}

TEST_F(ShowEntryTest, SpacesAtTheEndsAreTrimmedInTheWindowAndTheFile) {
    writeJournal(recordBytes("  Monday", " March 02, 2026  ", "   rain\tall day  ", 3));
    auto form = start();
    EXPECT_EQ(control<QLabel>(*form, "labelDay")->text(), QStringLiteral("Monday"));
    EXPECT_EQ(control<QLabel>(*form, "labelDate")->text(), QStringLiteral("March 02, 2026"));
    EXPECT_EQ(shownText(*form), QStringLiteral("rain\tall day"));
    // Nothing was stored by hand here: the write-back during loading trimmed the file. Only spaces
    // at the ends go; the tab inside the text stays.
    EXPECT_EQ(journal(), recordBytes("Monday", "March 02, 2026", "rain\tall day", 3));
}

TEST_F(ShowEntryTest, TextBeyond6000IsCutInTheFileButKeptInTheWindowUntilTheNextShow) {
    auto form = start();
    // 6001 characters, one more than the field holds. The last two differ so that the place of the
    // cut shows: "b" is byte 6000 and is kept, "c" is dropped.
    const QString text = QString(5999, QLatin1Char('a')) + QStringLiteral("bc");
    control<QPlainTextEdit>(*form, "Text3")->setPlainText(text);
    form->StoreEntry();
    EXPECT_EQ(storedText(journal(), 1), std::string(5999, 'a') + "b");
    EXPECT_EQ(shownText(*form), text);
    // Showing reads the record again, so the window now loses the "c" that StoreEntry had left in
    // it.
    form->ShowEntry();
    EXPECT_EQ(shownText(*form), text.left(6000));
}

TEST_F(ShowEntryTest, TypingAndShowingEnableSave) {
    auto form = start();
    auto* save = saveImage(*form);
    // A freshly loaded window has Save enabled, so it is switched off first; otherwise the checks
    // after typing and after showing would prove nothing.
    save->setEnabled(false);
    QTest::keyClicks(control<QPlainTextEdit>(*form, "Text3"), QStringLiteral("x"));
    EXPECT_TRUE(save->isEnabled());
    EXPECT_EQ(shownText(*form), QStringLiteral("x"));

    save->setEnabled(false);
    form->ShowEntry();
    EXPECT_TRUE(save->isEnabled());
}

TEST_F(ShowEntryTest, EveryByteOfARecordIsShownAndWrittenBackUnchanged) {
    // Counting through the byte values puts 10 before 11 and 13 before 14, so line feed and
    // carriage return each stand alone, and a conversion that normalized line breaks would change
    // the record.
    std::string text;
    for (int byte = 0; byte < 256; ++byte) text += static_cast<char>(byte);
    text = "x" + text + text + "x";  // the space (32) inside, where trimming leaves it
    // The date field holds the five bytes to which Windows-1252 assigns no character; they too
    // must survive the way to text and back.
    const std::string record = recordBytes("\x01\x7f\xa0\xff", "\x81\x8d\x8f\x90\x9d", text, 5);
    writeJournal(record);
    auto form = start();
    // The first comparison covers the write-back done by loading, the second an explicit store
    // from the window's controls.
    EXPECT_EQ(journal(), record);
    form->StoreEntry();
    EXPECT_EQ(journal(), record);
}

TEST(TitleWindow, OkHidesItAndShowsTheJournalAtTheNewestEntry) {
    // Declared before the host and the title window, so the folder is destroyed after both.
    testing_support::TempFolder folder;
    testing_support::writeBytes(folder.file("entries.dat"),
                                testing_support::journalBytes({recordBytes("Monday", "", "first", 1),
                                                               recordBytes("Tuesday", "", "second", 2),
                                                               recordBytes("Wednesday", "", "newest", 3)}));
    testing_support::ScriptedHost host(QString::fromStdString(folder.path()));
    journal_window::Form3 title(host);
    title.show();
    // The journal window must not exist before the click, so that finding one later shows the
    // button made it.
    ASSERT_EQ(title.journalWindow(), nullptr);
    QTest::mouseClick(title.findChild<controls::Command3D*>(QStringLiteral("SSCommand1")), Qt::LeftButton);
    EXPECT_FALSE(title.isVisible());
    // Lets events posted by the click run before the window handle and the accessibility list are
    // examined.
    QCoreApplication::processEvents();
    // Unloaded, not only hidden: its window is gone, and with it from the windows a screen reader lists.
    EXPECT_EQ(title.windowHandle(), nullptr);
    QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
    ASSERT_NE(application, nullptr);
    // Collected once and used for two checks: the title window must be missing and the journal
    // window present. The second also shows that the list was not simply empty.
    QList<QObject*> listed;
    for (int i = 0; i < application->childCount(); ++i) listed << application->child(i)->object();
    EXPECT_FALSE(listed.contains(&title));
    Form1* form = title.journalWindow();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    // With three entries, the newest is told apart from the first.
    EXPECT_EQ(form->currentEntry(), 3);
    EXPECT_EQ(form->findChild<QPlainTextEdit*>(QStringLiteral("Text3"))->toPlainText(),
              QStringLiteral("newest"));
    EXPECT_TRUE(listed.contains(form));
    // Unloading the title window must not count as leaving the program.
    EXPECT_FALSE(host.ended());
}

}  // namespace
