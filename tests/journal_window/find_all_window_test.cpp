// Find All and Tags, worked with the keys as a person works them: the rows found and what each says to a
// screen reader, Enter, F3 and Shift+F3 showing entries in the journal window, Escape giving the focus
// back, the Find menu, a bad search text, and the table filling slice by slice on a larger journal.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "journal_window/find_all_window.h"
#include "journal_window/form1.h"
#include "journal_window/row_list.h"
#include "store/sys_calls.h"
#include "tests/support/active_window.h"
#include "tests/support/fault_injection.h"
#include "tests/support/journal_window_fixture.h"

namespace {

using journal_window::FindAllWindow;
using testing_support::activate;
using testing_support::focused;
using testing_support::press;
using testing_support::recordBytes;
using testing_support::storedText;

class FindAllTest : public testing_support::JournalTest {
protected:
    void open(const std::string& bytes) {
        writeJournal(bytes);
        form_ = start();
        form_->show();
        activate(form_.get());
    }

    FindAllWindow* findAll() const { return form_->findChild<FindAllWindow*>(QStringLiteral("FindAll")); }
    QListView* results() const { return testing_support::control<QListView>(*findAll(), "results"); }

    // Ctrl+Shift+F, the text typed into the field, Enter, and the pass waited for.
    void findWithKeys(const QString& typed) {
        press(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_NE(findAll(), nullptr);
        activate(findAll());
        ASSERT_EQ(focused(), QStringLiteral("findWhat"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), typed);
        press(Qt::Key_Return);
        waitForPass();
    }

    void waitForPass() const {
        QElapsedTimer waited;
        waited.start();
        while (findAll()->searching() && waited.elapsed() < 20000) QApplication::processEvents();
        ASSERT_FALSE(findAll()->searching());
    }

    // The table's model, whose columns the header shows; the list reads its first column.
    const QAbstractItemModel* table() const { return findAll()->findChild<QHeaderView*>()->model(); }

    QString cell(int row, int column, int role = Qt::DisplayRole) const {
        const QAbstractItemModel* model = column == 0 ? results()->model() : table();
        return model->data(model->index(row, column), role).toString();
    }
    QString marked(int row) const {
        const QAbstractItemModel* model = table();
        const QPoint mark = model->data(model->index(row, 4), journal_window::kMarkRole).toPoint();
        return cell(row, 4).mid(mark.x(), mark.y());
    }
    QString count() const { return testing_support::control<QLabel>(*findAll(), "foundCount")->text(); }

    std::unique_ptr<journal_window::Form1> form_;
};

std::string fiveEntries() {
    const char* texts[] = {"Rain at dawn", "Sun all day", "Dry.\r\nThen more rain", "Dry", "RAIN again"};
    const char* days[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday"};
    std::string bytes;
    for (int i = 0; i < 5; ++i)
        bytes += recordBytes(days[i], "March 0" + std::to_string(i + 2) + ", 2026", texts[i],
                             static_cast<int16_t>(i == 2 ? 0 : 5 - i));
    return bytes;
}

TEST_F(FindAllTest, FindMenuHoldsItsItemsInOrderWithTheirKeys) {
    open(fiveEntries());
    const QMenu* menu = control<QMenu>(*form_, "mnuFind");
    QStringList items;
    for (const QAction* action : menu->actions())
        items << action->text() + QStringLiteral(" ") + action->shortcut().toString();
    EXPECT_EQ(items, (QStringList{"Find &All... Ctrl+Shift+F", "Find &Next F3", "Find &Previous Shift+F3",
                                  "&Go to Date... Ctrl+G", "&Tags... ", "&Statistics... "}));
    // F3 stays the journal window's own key, with the menu closed: before any search it asks, as ever.
    host_.expectInput(QStringLiteral("Enter text to search for"), QString());
    press(Qt::Key_F3);
    EXPECT_TRUE(host_.scriptDone());
}

// Every entry that holds the word, in any case, with its weekday, date, rating and the line with the
// match; each row one sentence; typed text stored before the pass looks.
TEST_F(FindAllTest, ListsEveryMatchingEntryAndEachRowIsOneSentence) {
    open(fiveEntries());
    auto* box = control<QPlainTextEdit>(*form_, "Text3");
    box->setFocus();
    box->moveCursor(QTextCursor::End);
    QTest::keyClicks(box, QStringLiteral(" and raining"));

    findWithKeys(QStringLiteral("rain"));

    ASSERT_EQ(results()->model()->rowCount(), 3);
    EXPECT_EQ(count(), QStringLiteral("3 entries found."));
    const QStringList numbers{cell(0, 0), cell(1, 0), cell(2, 0)};
    EXPECT_EQ(numbers, (QStringList{"1", "3", "5"}));
    EXPECT_EQ(cell(1, 1), QStringLiteral("Wednesday"));
    EXPECT_EQ(cell(1, 2), QStringLiteral("March 04, 2026"));
    EXPECT_EQ(cell(1, 3), QString());
    EXPECT_EQ(cell(1, 4), QStringLiteral("Then more rain"));
    EXPECT_EQ(marked(1), QStringLiteral("rain"));
    EXPECT_EQ(cell(2, 4), QStringLiteral("RAIN again and raining"));
    EXPECT_EQ(cell(0, 0, Qt::AccessibleTextRole),
              QStringLiteral("Entry 1, Monday, March 02, 2026, rated Very Good: Rain at dawn"));
    EXPECT_EQ(cell(1, 0, Qt::AccessibleTextRole),
              QStringLiteral("Entry 3, Wednesday, March 04, 2026, not rated: Then more rain"));

    // Typed while the window stays open, then found by the next Enter in it.
    box->moveCursor(QTextCursor::End);
    QTest::keyClicks(box, QStringLiteral(", then snow"));
    activate(findAll());
    auto* field = testing_support::control<QLineEdit>(*findAll(), "findWhat");
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("snow"));
    QTest::keyClick(field, Qt::Key_Return);
    waitForPass();
    ASSERT_EQ(results()->model()->rowCount(), 1);
    EXPECT_EQ(cell(0, 4), QStringLiteral("RAIN again and raining, then snow"));
    EXPECT_TRUE(host_.dialogs().empty());
}

// Down from the field into the rows, Enter shows the row's entry (what was typed into the entry shown
// stored first, as Next stores it), F3 and Shift+F3 the next and the one before, Escape closes and the
// focus is back in the text box.
TEST_F(FindAllTest, KeysShowTheEntriesFoundAndEscapeGivesTheFocusBack) {
    open(fiveEntries());
    auto* box = control<QPlainTextEdit>(*form_, "Text3");
    box->setFocus();
    findWithKeys(QStringLiteral("rain"));

    press(Qt::Key_Down);
    ASSERT_EQ(focused(), QStringLiteral("results"));
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    EXPECT_EQ(form_->currentEntry(), 3);
    box->moveCursor(QTextCursor::End);
    QTest::keyClicks(box, QStringLiteral(" typed"));
    press(Qt::Key_F3);
    EXPECT_EQ(form_->currentEntry(), 5);
    EXPECT_EQ(storedText(journal(), 3).substr(0, 26), "Dry.\r\nThen more rain typed");
    // Past the last row nothing moves, and the window says why.
    press(Qt::Key_F3);
    EXPECT_EQ(form_->currentEntry(), 5);
    EXPECT_EQ(count(), QStringLiteral("No entry found after this one."));
    press(Qt::Key_F3, Qt::ShiftModifier);
    press(Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(form_->currentEntry(), 1);
    EXPECT_EQ(results()->currentIndex().row(), 0);
    // A double click on a row shows its entry too.
    const QRect second = results()->visualRect(results()->model()->index(1, 0));
    // The first click of the two, then the second, which the toolkit makes a double click.
    QTest::mouseClick(results()->viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(results()->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(form_->currentEntry(), 3);

    press(Qt::Key_Escape);
    EXPECT_FALSE(findAll()->isVisible());
    EXPECT_EQ(QApplication::activeWindow(), form_.get());
    EXPECT_EQ(focused(), QStringLiteral("Text3"));
    EXPECT_TRUE(host_.dialogs().empty());
}

TEST_F(FindAllTest, SaysSoOfNothingFoundAndOfABadSearchText) {
    open(fiveEntries());
    findWithKeys(QStringLiteral("snow"));
    EXPECT_EQ(results()->model()->rowCount(), 0);
    EXPECT_EQ(count(), QStringLiteral("No entry holds SNOW."));
    findWithKeys(QStringLiteral("[ab"));
    EXPECT_EQ(results()->model()->rowCount(), 0);
    EXPECT_EQ(count(), QStringLiteral("Text : [AB is not a valid search text."));
    // The wildcards are the search's: any one character, and a list.
    findWithKeys(QStringLiteral("r?in [ag]"));
    ASSERT_EQ(results()->model()->rowCount(), 2);
    EXPECT_EQ(marked(0), QStringLiteral("Rain a"));
    EXPECT_EQ(marked(1), QStringLiteral("RAIN a"));
    EXPECT_TRUE(host_.dialogs().empty());
}

// On a journal of many blocks the rows come in slices, the first at once with the first entries, and
// the rest in order after it.
TEST_F(FindAllTest, FillsSliceBySlice) {
    constexpr int kEntries = 4000;
    std::string bytes;
    for (int n = 1; n <= kEntries; ++n)
        bytes += recordBytes("Monday", "March 02, 2026", n % 150 == 1 ? "a rainbow" : "brown bow", 3);
    open(bytes);
    press(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    activate(findAll());
    std::vector<int> batches;
    QObject::connect(results()->model(), &QAbstractItemModel::rowsInserted, findAll(),
                     [&](const QModelIndex&, int first, int last) { batches.push_back(last - first + 1); });
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("rainbow"));
    press(Qt::Key_Return);
    waitForPass();
    ASSERT_EQ(results()->model()->rowCount(), (kEntries + 149) / 150);
    ASSERT_GE(batches.size(), 2u);
    EXPECT_LT(batches.front(), 5);
    for (int row = 0; row < results()->model()->rowCount(); ++row)
        ASSERT_EQ(cell(row, 0), QString::number(row * 150 + 1));
}

// A journal that cannot be read during the pass: told once, with the file and the reason, and the
// program ends as after any failure; the pass does not go on.
TEST_F(FindAllTest, AReadThatFailsIsToldAndEndsTheProgram) {
    open(fiveEntries());
    press(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    activate(findAll());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("rain"));
    testing_support::ScopedSysCalls restore;
    store::sysCalls().pread = [](int, void*, size_t, off_t) -> ssize_t {
        errno = EIO;
        return -1;
    };
    host_.expectMessage(QStringLiteral("Wendle Journal 95 cannot read %1: Input/output error.")
                            .arg(QString::fromStdString(journalPath())));
    press(Qt::Key_Return);
    waitForPass();
    EXPECT_TRUE(host_.scriptDone());
    EXPECT_EQ(host_.dialogs().size(), 1u);
    EXPECT_TRUE(form_->hasEnded());
    EXPECT_EQ(host_.exitStatus(), 1);
    EXPECT_EQ(results()->model()->rowCount(), 0);
}

TEST_F(FindAllTest, TagsListsEachTagAndChoosingOneFindsItsEntries) {
    open(recordBytes("Monday", "March 02, 2026", "#walk in the park", 5) +
         recordBytes("Tuesday", "March 03, 2026", "#Rain, #walk home", 2) +
         recordBytes("Wednesday", "March 04, 2026", "#walking and 1 #2", 3));
    form_->findChild<QAction*>(QStringLiteral("mnuFindTags"))->trigger();
    auto* tags = form_->findChild<QWidget*>(QStringLiteral("Tags"));
    ASSERT_NE(tags, nullptr);
    activate(tags);
    auto* list = testing_support::control<QListView>(*tags, "tagList");
    EXPECT_EQ(focused(), QStringLiteral("tagList"));
    ASSERT_EQ(list->model()->rowCount(), 3);
    auto said = [&](int row) {
        return list->model()->data(list->model()->index(row, 0), Qt::AccessibleTextRole).toString();
    };
    EXPECT_EQ(said(0), QStringLiteral("#Rain, 1 entry"));
    EXPECT_EQ(said(1), QStringLiteral("#walk, 2 entries"));
    EXPECT_EQ(said(2), QStringLiteral("#walking, 1 entry"));

    press(Qt::Key_Down);
    press(Qt::Key_Return);
    ASSERT_NE(findAll(), nullptr);
    waitForPass();
    ASSERT_EQ(results()->model()->rowCount(), 2);
    EXPECT_EQ(cell(0, 0), QStringLiteral("1"));
    EXPECT_EQ(cell(1, 0), QStringLiteral("2"));
    EXPECT_EQ(marked(1), QStringLiteral("#walk"));
    EXPECT_EQ(testing_support::control<QLineEdit>(*findAll(), "findWhat")->text(), QStringLiteral("#walk"));

    // Escape from Find All goes back to the tags, and from the tags to the journal window.
    activate(findAll());
    press(Qt::Key_Escape);
    EXPECT_EQ(focused(), QStringLiteral("tagList"));
    activate(tags);
    press(Qt::Key_Escape);
    EXPECT_EQ(QApplication::activeWindow(), form_.get());
}

}  // namespace
