// The hint line: the pointer over a command names what it does; over the bare window it clears.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <QWindow>

#include "journal_window/form1.h"
#include "tests/support/journal_window_fixture.h"

namespace {

using journal_window::Form1;
using testing_support::JournalTest;

// Moves a simulated pointer over a visible journal window and reads the hint label after each
// move. SetUp loads and shows the window, since pointer events need a native window on the screen,
// and hover() then sends each move through that window. The hint outlasts a move, so every test
// first brings it to a known text, or clears it over the bare background, before the move it
// checks.
class HintTest : public JournalTest {
protected:
    void SetUp() override {
        form_ = start();
        form_->show();
        // A fatal failure here keeps the test body from running, so no test moves the pointer over
        // a window that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
        hint_ = control<QLabel>(*form_, "Label1");
    }

    // Moves the pointer as the window system does: into the window, onto whatever lies at that point.
    void hover(const char* name, QPoint at = QPoint(-1, -1)) {
        QWidget* widget = control<QWidget>(*form_, name);
        // The point (-1, -1) stands for the widget's centre, so it cannot be asked for as a real
        // position.
        if (at == QPoint(-1, -1)) at = widget->rect().center();
        QWindow* window = form_->windowHandle();
        QTest::mouseMove(window, window->mapFromGlobal(widget->mapToGlobal(at)));
    }

    // As a member of the derived class the window is destroyed before the host and the folder of
    // the base, which it was built on. The label belongs to the window, so hint_ is valid only as
    // long as form_ is.
    std::unique_ptr<Form1> form_;
    QLabel* hint_ = nullptr;
};

TEST_F(HintTest, EachCommandShowsItsHint) {
    struct Case {
        const char* control;
        const char* hint;
    } const cases[] = {
        {"cmdPrevious", "Moves back one record in the Journal"},
        {"cmdNext", "Moves to the next entry"},
        {"cmdAdd", "Selecting this will add a new entry"},
        {"cmdDelete", "Removes the current entry from the journal"},
        {"cmdSave", "Saves changes made to this entry"},
        {"Image1", "Password protects your journal for security"},
        {"cmdSearch", "Searches all entries for specific text"},
        {"cmdExit", "Saves the current entry (if not already saved) and exits."},
        {"cmdLifeGraph", "Creates a chart showing day ratings.  Better to use with 5 entries or more!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        // Clearing first proves that the text comes from this command and is not left over from
        // the one before.
        hover("Form1Background", QPoint(10, 300));
        ASSERT_EQ(hint_->text(), QString());
        hover(c.control);
        EXPECT_EQ(hint_->text(), QString::fromLatin1(c.hint));
    }
}

// Only parts of the text are required, so the wording around them may change; a failure prints the
// whole hint.
TEST_F(HintTest, TheLogoCreditsTheProductAndItsMaker) {
    hover("Picture1", QPoint(100, 30));
    EXPECT_TRUE(hint_->text().contains(QStringLiteral("Wendle Journal"))) << hint_->text().toStdString();
    EXPECT_TRUE(hint_->text().contains(QStringLiteral("by "))) << hint_->text().toStdString();
}

TEST_F(HintTest, OnlyTheBareWindowClearsTheHint) {
    struct Case {
        const char* onto;
        QPoint at;
        bool keeps;
    } const cases[] = {
        {"SSPanel1", QPoint(5, 5), true},  // the panel's own background, round the images
        {"Panel3D2", QPoint(3, 3), true},
        {"Text3", QPoint(100, 80), true},
        {"Label3", QPoint(10, 8), true},
        {"labelDay", QPoint(10, 10), true},
        {"Option2", QPoint(8, 8), true},
        {"ProgressBar1", QPoint(100, 8), true},
        {"StatusBar1", QPoint(20, 12), true},
        {"Form1Background", QPoint(10, 300), false},  // left of the panels
    };
    const QString addHint = QStringLiteral("Selecting this will add a new entry");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.onto);
        // Each case sets the same hint anew, because a case that clears it would leave the next
        // one nothing to keep.
        hover("cmdAdd");
        ASSERT_EQ(hint_->text(), addHint);
        hover(c.onto, c.at);
        EXPECT_EQ(hint_->text(), c.keeps ? addHint : QString());
    }
}

TEST_F(HintTest, ADisabledSaveImageLeavesTheHint) {
    // A disabled image must neither set nor clear the hint, so it is entered twice: from a
    // command, whose hint stays, and from the bare window, where the line stays empty.
    control<QWidget>(*form_, "cmdSave")->setEnabled(false);
    hover("cmdNext");
    hover("cmdSave");
    EXPECT_EQ(hint_->text(), QStringLiteral("Moves to the next entry"));
    hover("Form1Background", QPoint(10, 300));
    hover("cmdSave");
    EXPECT_EQ(hint_->text(), QString());
}

}  // namespace
