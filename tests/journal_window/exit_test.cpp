// Leaving the journal: Exit and closing by the frame both store the entry shown.
#include <gtest/gtest.h>

#include <QAction>
#include <QPlainTextEdit>
#include <QTest>
#include <functional>

#include "controls/clickable_image.h"
#include "journal_window/form1.h"
#include "store/sys_calls.h"
#include "tests/support/fault_injection.h"
#include "tests/support/journal_window_fixture.h"

namespace {

using journal_window::Form1;
using testing_support::JournalTest;
using testing_support::recordBytes;

// Types into an entry or leaves it alone, ends the program, and then checks the journal through
// the next start or through the bytes and calls of the store. The three ways out are plain
// functions on a form, so one parameterized test runs them all and the unchanged-entry test reuses
// two of them. The fixture's host outlives each form, so what it recorded can still be checked
// after a form is gone.
struct ExitCase {
    const char* name;
    std::function<void(Form1&)> leave;
};

void clickExit(Form1& form) {
    QTest::mouseClick(form.findChild<controls::ClickableImage*>(QStringLiteral("cmdExit")), Qt::LeftButton);
}
void chooseExit(Form1& form) { form.findChild<QAction*>(QStringLiteral("mnuFileExit"))->trigger(); }
void closeByFrame(Form1& form) { form.close(); }

class ExitTest : public JournalTest, public testing::WithParamInterface<ExitCase> {};

TEST_P(ExitTest, EndsTheProgramAndTheNextStartShowsWhatWasStored) {
    writeJournal(recordBytes("Monday", "March 02, 2026", "before", 3));
    {
        auto form = start();
        form->show();
        auto* text = control<QPlainTextEdit>(*form, "Text3");
        // Keys go in at the cursor, so it must stand after "before" for the result to read "before
        // and after".
        text->moveCursor(QTextCursor::End);
        QTest::keyClicks(text, QStringLiteral(" and after"));
        GetParam().leave(*form);
        EXPECT_TRUE(host_.ended());
        EXPECT_EQ(host_.exitStatus(), 0);
        EXPECT_TRUE(form->hasEnded());
    }
    auto next = start();
    EXPECT_EQ(shownText(*next), QStringLiteral("before and after"));
    // A start that finds a leftover draft opens a message, so an empty list also shows that the
    // exit removed it.
    EXPECT_TRUE(host_.dialogs().empty());
}

INSTANTIATE_TEST_SUITE_P(Ways, ExitTest,
                         testing::Values(ExitCase{"cmdExit", clickExit}, ExitCase{"mnuFileExit", chooseExit},
                                         ExitCase{"frame", closeByFrame}),
                         [](const auto& info) { return std::string(info.param.name); });

// The writes of the store, counted while a test swaps them in.
int gWrites = 0;
ssize_t countedPwrite(int fd, const void* buffer, size_t count, off_t offset) {
    ++gWrites;
    return store::realSysCalls().pwrite(fd, buffer, count, offset);
}

// Exit stores the entry shown; where that gives the bytes the file holds, nothing is written at all.
TEST_F(JournalTest, ExitOfAnUnchangedEntryWritesNothing) {
    const std::string two = recordBytes("Monday", "", "one", 1) + recordBytes("Tuesday", "", "two", 2);
    writeJournal(two);
    for (auto leave : {clickExit, chooseExit}) {
        auto form = start();
        // Declared after the form has started, so writes made by the start are not counted, and
        // destroyed before the form, so the real calls are back when it goes.
        testing_support::ScopedSysCalls restore;
        gWrites = 0;
        store::sysCalls().pwrite = countedPwrite;
        leave(*form);
        EXPECT_EQ(gWrites, 0);
        EXPECT_EQ(journal(), two);
        EXPECT_TRUE(host_.ended());
    }
}

TEST_F(JournalTest, NothingRunsAfterTheProgramHasEnded) {
    auto form = start();
    clickExit(*form);
    // Counting begins after the first exit, whose own calls to the store must not be included.
    testing_support::FailNthCall count(0);
    QTest::keyClicks(control<QPlainTextEdit>(*form, "Text3"), QStringLiteral("late"));
    clickExit(*form);
    chooseExit(*form);
    EXPECT_EQ(count.calls(), 0);
}

}  // namespace
