// Go to Date and Statistics worked as a person works them: the menu's keys, the calendar's keys, Enter and
// Escape on the active window, with what a screen reader reads of the calendar's day taken from the
// accessibility tree, and the journal's bytes checked after a chosen entry is shown.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QWindow>
#include <memory>

#include "journal_window/find_windows.h"
#include "journal_window/form1.h"
#include "journal_window/go_to_date.h"
#include "journal_window/statistics_window.h"
#include "tests/sealed_journal/sealed_journal_fixture.h"
#include "tests/support/active_window.h"
#include "tests/support/file_bytes.h"
#include "tests/support/journal_window_fixture.h"

namespace {

using journal_window::GoToDate;
using journal_window::StatisticsWindow;
using testing_support::activate;
using testing_support::focused;
using testing_support::press;
using testing_support::readBytes;
using testing_support::recordBytes;
using testing_support::writeBytes;

// The tests' clock says Thursday, 5 March 2026. The day of two entries, Good and Average, is Good: their
// mean rounded half up.
const std::initializer_list<std::string> kJournal = {
    recordBytes("Monday", "March 02, 2026", "First of the day", 4),
    recordBytes("Monday", "March 02, 2026", "Second of the day", 3),
    recordBytes("", "", "No stamp at all", 3),
    recordBytes("Tuesday", "February 10, 2026", "In February", 1),
    recordBytes("Wednesday", "March 04, 2026", "Not rated", 0),
};

class FindWindowsTest : public testing_support::JournalTest {
protected:
    void SetUp() override {
        writeJournal(testing_support::journalBytes(kJournal));
        form_ = start();
        form_->show();
        activate(form_.get());
    }

    // The window that Ctrl+G opened, active.
    GoToDate* openCalendar() {
        press(Qt::Key_G, Qt::ControlModifier);
        auto* calendar = form_->findChild<GoToDate*>();
        EXPECT_NE(calendar, nullptr);
        if (calendar != nullptr) activate(calendar);
        return calendar;
    }

    // What the accessibility tree gives as the name of the calendar's focused day, as a screen reader
    // reads it.
    static QString spokenFocus(GoToDate& calendar) {
        auto* grid = calendar.findChild<QListWidget*>(QStringLiteral("calendarDays"));
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid);
        QAccessibleInterface* day = table ? table->focusChild() : nullptr;
        return day ? day->text(QAccessible::Name) : QStringLiteral("(no focused day)");
    }

    QPlainTextEdit* text3() const { return control<QPlainTextEdit>(*form_, "Text3"); }

    std::unique_ptr<journal_window::Form1> form_;
};

TEST_F(FindWindowsTest, TheCalendarOpensOnTheEntrysDayAndSpeaksEachDay) {
    GoToDate* calendar = openCalendar();
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->shownDay(), QDate(2026, 3, 4));
    EXPECT_EQ(focused(), QStringLiteral("calendarDays"));
    EXPECT_EQ(spokenFocus(*calendar), QStringLiteral("Wednesday, 4 March 2026: 1 entry, not rated"));
    EXPECT_TRUE(calendar->findChild<QPushButton*>(QStringLiteral("showEntryButton"))->isEnabled());
    EXPECT_EQ(calendar->spokenDay(QDate(2026, 3, 2)),
              QStringLiteral("Monday, 2 March 2026: 2 entries, Good"));
    EXPECT_EQ(calendar->spokenDay(QDate(2026, 3, 3)), QStringLiteral("Tuesday, 3 March 2026: no entries"));

    // The marks: a day with entries in its rating's colour, one without none.
    auto* grid = calendar->findChild<journal_window::DayGrid*>(QStringLiteral("calendarDays"));
    auto markOf = [grid](int day) {
        for (int k = 0; k < grid->count(); ++k) {
            const QListWidgetItem* cell = grid->item(k);
            if (cell->text() == QString::number(day)) return cell->background();
        }
        ADD_FAILURE() << "no cell for day " << day;
        return QBrush();
    };
    EXPECT_EQ(markOf(2).color(), journal_window::ratingColour(4));
    EXPECT_EQ(markOf(4).color(), journal_window::ratingColour(0));
    EXPECT_NE(markOf(2).color(), markOf(4).color());
    EXPECT_EQ(markOf(3).style(), Qt::NoBrush) << "no entry, no mark";
    EXPECT_TRUE(grid->cell(0, 6)->text() == QStringLiteral("1")) << "1 March 2026 is a Sunday";
    for (int rating = 0; rating <= 5; ++rating)
        EXPECT_NE(calendar->findChild<QLabel*>(QStringLiteral("legend%1").arg(rating)), nullptr) << rating;
}

TEST_F(FindWindowsTest, TheKeysMoveThroughDaysAndMonths) {
    GoToDate* calendar = openCalendar();
    ASSERT_NE(calendar, nullptr);
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QDate day;
    };
    const Case cases[] = {
        {"Left", Qt::Key_Left, Qt::NoModifier, {2026, 3, 3}},
        {"Up, into February", Qt::Key_Up, Qt::NoModifier, {2026, 2, 24}},
        {"Page Up", Qt::Key_PageUp, Qt::NoModifier, {2026, 1, 24}},
        {"Ctrl+Page Down", Qt::Key_PageDown, Qt::ControlModifier, {2027, 1, 24}},
        {"Page Down", Qt::Key_PageDown, Qt::NoModifier, {2027, 2, 24}},
        {"End", Qt::Key_End, Qt::NoModifier, {2027, 2, 28}},
        {"Right, into March", Qt::Key_Right, Qt::NoModifier, {2027, 3, 1}},
        {"End of March", Qt::Key_End, Qt::NoModifier, {2027, 3, 31}},
        {"Page Up, to a shorter month", Qt::Key_PageUp, Qt::NoModifier, {2027, 2, 28}},
        {"Home", Qt::Key_Home, Qt::NoModifier, {2027, 2, 1}},
        {"Down", Qt::Key_Down, Qt::NoModifier, {2027, 2, 8}},
        {"Ctrl+Page Up", Qt::Key_PageUp, Qt::ControlModifier, {2026, 2, 8}},
        {"Alt+T, today", Qt::Key_T, Qt::AltModifier, {2026, 3, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        press(c.key, c.modifiers);
        // A button's access key clicks it as a click looks: pressed, and let go a moment later.
        if (c.modifiers & Qt::AltModifier) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return calendar->shownDay() == c.day; }, 5000));
        }
        EXPECT_EQ(calendar->shownDay(), c.day);
        EXPECT_EQ(spokenFocus(*calendar), calendar->spokenDay(c.day));
    }
    EXPECT_EQ(focused(), QStringLiteral("calendarDays"));
    EXPECT_FALSE(calendar->findChild<QPushButton*>(QStringLiteral("showEntryButton"))->isEnabled())
        << "today has no entry to show";
}

// Enter on a day shows its first entry, after the entry shown has been stored as Next stores it; the
// window closes and the focus is back where it was.
TEST_F(FindWindowsTest, EnterShowsTheDaysFirstEntryAfterStoringTheShownOne) {
    QTest::mouseClick(text3()->viewport(), Qt::LeftButton);
    press(Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(text3(), ", typed");
    GoToDate* calendar = openCalendar();
    ASSERT_NE(calendar, nullptr);
    press(Qt::Key_Left);
    press(Qt::Key_Left);
    auto* dayList = calendar->findChild<QListWidget*>(QStringLiteral("dayEntries"));
    ASSERT_EQ(dayList->count(), 2);
    EXPECT_EQ(dayList->item(0)->text(), QStringLiteral("Entry 1, Good"));
    EXPECT_EQ(dayList->item(1)->text(), QStringLiteral("Entry 2, Average"));
    const QPointer<GoToDate> open = calendar;
    press(Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(open && open->isVisible());
    EXPECT_EQ(form_->currentEntry(), 1);
    EXPECT_EQ(text3()->toPlainText(), QStringLiteral("First of the day"));
    EXPECT_EQ(journal(), testing_support::journalBytes(
                             {recordBytes("Monday", "March 02, 2026", "First of the day", 4),
                              recordBytes("Monday", "March 02, 2026", "Second of the day", 3),
                              recordBytes("", "", "No stamp at all", 3),
                              recordBytes("Tuesday", "February 10, 2026", "In February", 1),
                              recordBytes("Wednesday", "March 04, 2026", "Not rated, typed", 0)}));
    activate(form_.get());
    EXPECT_EQ(focused(), QStringLiteral("Text3"));
}

// The others of a day, and the entries whose date cannot be read, are reached by Tab and chosen by Enter.
TEST_F(FindWindowsTest, TheListsShowTheEntryChosen) {
    struct Case {
        const char* name;
        int tabs;
        int downs;
        int32_t shown;
    };
    for (const Case& c : {Case{"the day's second entry", 1, 1, 2}, Case{"the undated entry", 2, 0, 3}}) {
        SCOPED_TRACE(c.name);
        GoToDate* calendar = openCalendar();
        ASSERT_NE(calendar, nullptr);
        press(Qt::Key_Left);
        press(Qt::Key_Left);
        for (int k = 0; k < c.tabs; ++k) press(Qt::Key_Tab);
        if (c.tabs == 2) {
            ASSERT_EQ(focused(), QStringLiteral("undatedEntries"));
            auto* undated = calendar->findChild<QListView*>(QStringLiteral("undatedEntries"));
            ASSERT_EQ(undated->model()->rowCount(), 1);
            EXPECT_EQ(undated->model()->index(0, 0).data().toString(), QStringLiteral("Entry 3, Average"));
        }
        for (int k = 0; k < c.downs; ++k) press(Qt::Key_Down);
        press(Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(form_->currentEntry(), c.shown);
        activate(form_.get());
    }
}

// Escape leaves either window with nothing changed and the focus where it was.
TEST_F(FindWindowsTest, EscapeClosesAndTheFocusComesBack) {
    form_->findChild<QWidget*>(QStringLiteral("cmdNext"))->setFocus();
    const std::string before = journal();
    for (const char* name : {"Go to Date", "Statistics"}) {
        SCOPED_TRACE(name);
        if (std::string(name) == "Go to Date") {
            ASSERT_NE(openCalendar(), nullptr);
        } else {
            form_->findChild<QAction*>(QStringLiteral("mnuFindStatistics"))->trigger();
            auto* statistics = form_->findChild<StatisticsWindow*>();
            ASSERT_NE(statistics, nullptr);
            activate(statistics);
            EXPECT_EQ(focused(), QStringLiteral("summary"));
        }
        QWidget* window = QApplication::activeWindow();
        ASSERT_NE(window, form_.get());
        const QPointer<QWidget> open = window;
        press(Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_FALSE(open && open->isVisible());
        activate(form_.get());
        EXPECT_EQ(focused(), QStringLiteral("cmdNext"));
        EXPECT_EQ(form_->currentEntry(), 5);
    }
    EXPECT_EQ(journal(), before);
}

TEST_F(FindWindowsTest, StatisticsCountTheJournalByMonthAndRun) {
    // A line break takes two of the entry's 6000 in the code page.
    QTest::mouseClick(text3()->viewport(), Qt::LeftButton);
    press(Qt::Key_End, Qt::ControlModifier);
    press(Qt::Key_Return);
    QTest::keyClicks(text3(), "x");
    form_->findChild<QAction*>(QStringLiteral("mnuFindStatistics"))->trigger();
    auto* statistics = form_->findChild<StatisticsWindow*>();
    ASSERT_NE(statistics, nullptr);
    EXPECT_EQ(statistics->summary(),
              QStringLiteral("Entries: 5.\n"
                             "Words: 17.\n"
                             "Characters: 70.\n"
                             "Days written: 3.\n"
                             "Longest run of days written: 1 day, Wednesday, 4 March 2026.\n"
                             "Current run of days written: 1 day, Wednesday, 4 March 2026.\n"
                             "Entries whose date cannot be read: 1.\n"
                             "Entry 5 holds 12 of 6000 characters."));
    EXPECT_EQ(form_->findChild<QLabel*>(QStringLiteral("Label1"))->text(),
              QStringLiteral("Entry 5 holds 12 of 6000 characters."));
    const QAbstractItemModel* table =
        statistics->findChild<QTableView*>(QStringLiteral("monthTable"))->model();
    ASSERT_EQ(table->rowCount(), 2);
    const QStringList rows[] = {{"February 2026", "1", "1.0"}, {"March 2026", "3", "3.5"}};
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(table->index(row, column).data().toString(), rows[row][column])
                << row << ", " << column;
    }
}

}  // namespace

namespace {

// The same windows over a sealed journal, whose stamps and texts are UTF-8: the calendar finds the days,
// a chosen entry is shown after the one shown is stored, and the characters are counted as its limit
// counts them, each code point one and a line break two.
class SealedFindWindowsTest : public FindWindowsTest {
protected:
    void SetUp() override {
        writeBytes(folder_.file("entries.sealed"),
                   sealed_testing::journalOf({{"Montag", "März 02, 2026", "Grüße 🌞", 4},
                                              {"Mittwoch", "März 04, 2026", "Heute", 0}}));
        host_.expectInput("Enter password:", QString::fromUtf8(sealed_testing::kPassword));
        form_ = start();
        form_->show();
        activate(form_.get());
    }
};

TEST_F(SealedFindWindowsTest, TheCalendarAndTheCountReadUtf8) {
    QTest::mouseClick(text3()->viewport(), Qt::LeftButton);
    press(Qt::Key_End, Qt::ControlModifier);
    press(Qt::Key_Return);
    // A letter beyond ASCII as a keyboard that has it types it.
    QKeyEvent letter(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("ö"));
    QApplication::sendEvent(text3(), &letter);
    form_->findChild<QAction*>(QStringLiteral("mnuFindStatistics"))->trigger();
    EXPECT_EQ(form_->findChild<QLabel*>(QStringLiteral("Label1"))->text(),
              QStringLiteral("Entry 2 holds 8 of 6000 characters."));
    auto* statistics = form_->findChild<StatisticsWindow*>();
    ASSERT_NE(statistics, nullptr);
    activate(statistics);
    press(Qt::Key_Escape);
    activate(form_.get());

    GoToDate* calendar = openCalendar();
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(spokenFocus(*calendar), QStringLiteral("Wednesday, 4 March 2026: 1 entry, not rated"));
    press(Qt::Key_Left);
    press(Qt::Key_Left);
    EXPECT_EQ(spokenFocus(*calendar), QStringLiteral("Monday, 2 March 2026: 1 entry, Good"));
    press(Qt::Key_Return);
    EXPECT_EQ(form_->currentEntry(), 1);
    EXPECT_EQ(text3()->toPlainText(), QStringLiteral("Grüße 🌞"));
    const auto entries = sealed_testing::openAll(readBytes(folder_.file("entries.sealed")));
    ASSERT_TRUE(entries && entries->size() == 2 && (*entries)[1]);
    EXPECT_EQ((*entries)[1]->text, "Heute\r\n\xC3\xB6") << "the entry shown was stored first";
}

}  // namespace

namespace {

// A stamp may name the year 0, which the calendar has not: the entry is listed with those whose date
// cannot be read, and the calendar, which cannot open on its day, opens on today.
class YearZeroTest : public FindWindowsTest {
protected:
    void SetUp() override {
        writeJournal(
            testing_support::journalBytes({recordBytes("Monday", "March 02, 2026", "Dated", 4),
                                           recordBytes("Saturday", "January 01, 0000", "Year 0", 5)}));
        form_ = start();
        form_->show();
        activate(form_.get());
    }
};

TEST_F(YearZeroTest, IsListedApartAndTheCalendarOpensOnToday) {
    GoToDate* calendar = openCalendar();
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->shownDay(), QDate(2026, 3, 5));
    const QAbstractItemModel* undated =
        calendar->findChild<QListView*>(QStringLiteral("undatedEntries"))->model();
    ASSERT_EQ(undated->rowCount(), 1);
    EXPECT_EQ(undated->index(0, 0).data().toString(), QStringLiteral("Entry 2, Very Good"));
    press(Qt::Key_Return);
    EXPECT_EQ(form_->currentEntry(), 2) << "today has no entry: Enter shows nothing";
    EXPECT_TRUE(calendar->isVisible());
}

}  // namespace
