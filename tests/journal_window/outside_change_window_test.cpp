// The journal file replaced by another program under the running window (a sync tool bringing in the
// other machine's copy): Save keeps both the change from outside and what was typed, tells the person
// once, and the window shows what the file holds.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTest>
#include <filesystem>

#include "controls/clickable_image.h"
#include "controls/command3d.h"
#include "tests/support/journal_window_fixture.h"

namespace {

using testing_support::journalBytes;
using testing_support::JournalTest;
using testing_support::recordBytes;
using testing_support::storedText;
using testing_support::writeBytes;

const QString kReread = QStringLiteral(
    "Another program (a sync tool, or this journal open on another machine) changed entries.dat while it was "
    "open here. Its changes have been kept, and the journal was read again.");

class OutsideChangeWindow : public JournalTest {
protected:
    // The other machine's copy, renamed over the journal as a sync tool does.
    void replaceJournal(const std::string& bytes) {
        writeBytes(folder_.file(".syncthing.entries.dat.tmp"), bytes);
        std::filesystem::rename(folder_.file(".syncthing.entries.dat.tmp"), journalPath());
    }
    void typeAtEnd(journal_window::Form1& form, const QString& text) {
        auto* box = control<QPlainTextEdit>(form, "Text3");
        box->moveCursor(QTextCursor::End);
        QTest::keyClicks(box, text);
    }
};

TEST_F(OutsideChangeWindow, SaveKeepsTheOtherCopyAndWhatWasTyped) {
    struct Case {
        const char* name;
        std::string outside;
        std::string expected;
        QString told;
        int32_t shownAfter;
    };
    const std::string one = recordBytes("Monday", "March 02, 2026", "one", 3);
    const std::string two = recordBytes("Tuesday", "March 03, 2026", "two", 3);
    const std::string typed = recordBytes("Tuesday", "March 03, 2026", "two typed", 3);
    const Case cases[] = {
        {"another entry changed there",
         journalBytes({recordBytes("Monday", "March 02, 2026", "one, there", 3), two}),
         journalBytes({recordBytes("Monday", "March 02, 2026", "one, there", 3), typed}),
         kReread + QStringLiteral(" What you typed was stored in entry 2 on top of them."), 2},
        {"the same entry changed there",
         journalBytes({one, recordBytes("Tuesday", "March 03, 2026", "two, there", 3)}),
         journalBytes({one, recordBytes("Tuesday", "March 03, 2026", "two, there", 3), typed}),
         kReread +
             QStringLiteral(" Entry 2 had been changed there as well, so what you typed is kept as entry 3, "
                            "a new entry at the end."),
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeJournal(journalBytes({one, two}));
        auto form = start();
        typeAtEnd(*form, QStringLiteral(" typed"));
        replaceJournal(c.outside);

        host_.expectMessage(QStringLiteral("Entry Saved"));
        host_.expectMessage(c.told);
        QTest::mouseClick(control<controls::ClickableImage>(*form, "cmdSave"), Qt::LeftButton);

        EXPECT_TRUE(host_.scriptDone());
        EXPECT_EQ(journal(), c.expected);
        // The window shows the entry that holds what was typed, so that the next store goes there.
        EXPECT_EQ(form->currentEntry(), c.shownAfter);
        EXPECT_EQ(shownText(*form), QStringLiteral("two typed"));
        // Told once: a move after it finds nothing new, and stores nothing over the other copy.
        control<controls::Command3D>(*form, "cmdPrevious")->click();
        EXPECT_EQ(journal(), c.expected);
        form.reset();
    }
}

}  // namespace
