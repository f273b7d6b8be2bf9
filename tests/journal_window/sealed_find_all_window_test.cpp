// Find All and Tags on a sealed journal, worked with the keys: a Cyrillic and a Greek word typed as a
// keyboard of that script types them, found in any case as the Search finds them, each row marked and said
// as one sentence; a tag of Greek letters chosen in Tags finds exactly its entries.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <memory>

#include "journal_window/find_all_window.h"
#include "journal_window/form1.h"
#include "journal_window/row_list.h"
#include "tests/sealed_journal/sealed_journal_fixture.h"
#include "tests/support/active_window.h"
#include "tests/support/file_bytes.h"
#include "tests/support/journal_window_fixture.h"

namespace {

using testing_support::activate;
using testing_support::focused;
using testing_support::press;

using journal::TextEntry;
using journal_window::FindAllWindow;

// Each character as a key of its own to the control with the focus, with no key code: as a Cyrillic or
// Greek layout types it.
void typeInto(const QString& text) {
    QWidget* field = QApplication::focusWidget();
    ASSERT_NE(field, nullptr);
    testing_support::typeText(field, text);
}

class SealedFindAllWindow : public testing_support::JournalTest {
protected:
    void SetUp() override {
        testing_support::writeBytes(
            folder_.file("entries.sealed"),
            sealed_testing::journalOf({
                {"Понедельник", "5 марта 1996", "Мы гуляли у реки.\r\nВечером ДОЖДЬ #прогулка", 5},
                {"Τρίτη", "6 Μαρτίου 1996", "Η θάλασσα ήταν ήρεμη #Θάλασσα", 4},
                {"Wednesday", "March 07, 1996",
                 "Rain, \U0001F327 \u0434\u043E\u0436\u0434\u044C "
                 "#\u03B8\u03AC\u03BB\u03B1\u03C3\u03C3\u03B1_2",
                 0},
                {"Thursday", "March 08, 1996", "Ήλιος και #θάλασσα", 3},
            }));
        host_.expectInput("Enter password:", QString::fromUtf8(sealed_testing::kPassword));
        form_ = start();
        form_->show();
        activate(form_.get());
    }

    FindAllWindow* findAll() const { return form_->findChild<FindAllWindow*>(QStringLiteral("FindAll")); }
    QListView* results() const { return testing_support::control<QListView>(*findAll(), "results"); }
    const QAbstractItemModel* table() const { return findAll()->findChild<QHeaderView*>()->model(); }

    // Ctrl+Shift+F (or the field again), what was there selected and typed over, Enter, the pass waited for.
    void findWithKeys(const QString& typed) {
        if (findAll() == nullptr || !findAll()->isVisible()) {
            press(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
            ASSERT_NE(findAll(), nullptr);
        }
        activate(findAll());
        testing_support::control<QLineEdit>(*findAll(), "findWhat")->setFocus();
        ASSERT_EQ(focused(), QStringLiteral("findWhat"));
        press(Qt::Key_A, Qt::ControlModifier);
        typeInto(typed);
        press(Qt::Key_Return);
        QElapsedTimer waited;
        waited.start();
        while (findAll()->searching() && waited.elapsed() < 20000) QApplication::processEvents();
        ASSERT_FALSE(findAll()->searching());
    }

    // Per row: its entry's number, the marked part of its line, and what a screen reader hears of it.
    QStringList rows() const {
        QStringList out;
        for (int row = 0; row < table()->rowCount(); ++row) {
            const QString line = table()->data(table()->index(row, 4)).toString();
            const QPoint mark = table()->data(table()->index(row, 4), journal_window::kMarkRole).toPoint();
            out << table()->data(table()->index(row, 0)).toString() + QStringLiteral(" [") +
                       line.mid(mark.x(), mark.y()) + QStringLiteral("] ") +
                       results()
                           ->model()
                           ->data(results()->model()->index(row, 0), Qt::AccessibleTextRole)
                           .toString();
        }
        return out;
    }
    QString count() const { return testing_support::control<QLabel>(*findAll(), "foundCount")->text(); }

    std::unique_ptr<journal_window::Form1> form_;
};

TEST_F(SealedFindAllWindow, FindsCyrillicAndGreekInAnyCaseAndATagExactly) {
    findWithKeys(QStringLiteral("дождь"));
    EXPECT_EQ(count(), QStringLiteral("2 entries found."));
    EXPECT_EQ(rows(),
              (QStringList{
                  "1 [ДОЖДЬ] Entry 1, Понедельник, 5 марта 1996, rated Very Good: Вечером ДОЖДЬ #прогулка",
                  "3 [дождь] Entry 3, Wednesday, March 07, 1996, not rated: Rain, \U0001F327 дождь "
                  "#θάλασσα_2",
              }));

    // Capitals with an accent, and the final sigma against the two of the middle; "?" one character,
    // the emoji's four bytes too.
    findWithKeys(QStringLiteral("ΘΆΛΑΣΣΑ"));
    EXPECT_EQ(count(), QStringLiteral("3 entries found."));
    findWithKeys(QStringLiteral("ήρεμη ?θάλασσ?"));
    EXPECT_EQ(rows(),
              (QStringList{"2 [ήρεμη #Θάλασσα] Entry 2, Τρίτη, 6 Μαρτίου 1996, rated Good: Η θάλασσα ήταν "
                           "ήρεμη #Θάλασσα"}));
    findWithKeys(QStringLiteral("Rain, ? д"));
    EXPECT_EQ(rows().size(), 1);
    EXPECT_TRUE(rows().value(0).startsWith(QStringLiteral("3 [Rain, \U0001F327 д]")));

    // Down into the rows and Enter shows the entry; Escape closes and gives the focus back.
    findWithKeys(QStringLiteral("дождь"));
    press(Qt::Key_Down);
    ASSERT_EQ(focused(), QStringLiteral("results"));
    press(Qt::Key_F3);
    EXPECT_EQ(form_->currentEntry(), 3);
    press(Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(form_->currentEntry(), 1);
    EXPECT_EQ(shownText(*form_), QStringLiteral("Мы гуляли у реки.\nВечером ДОЖДЬ #прогулка"));
    press(Qt::Key_Escape);
    EXPECT_EQ(QApplication::activeWindow(), form_.get());

    // Tags: one tag in two cases, one with "_2" apart; the Greek one chosen finds only itself.
    form_->findChild<QAction*>(QStringLiteral("mnuFindTags"))->trigger();
    auto* tags = form_->findChild<QWidget*>(QStringLiteral("Tags"));
    ASSERT_NE(tags, nullptr);
    activate(tags);
    auto* list = testing_support::control<QListView>(*tags, "tagList");
    QStringList said;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        said << list->model()->data(list->model()->index(row, 0), Qt::AccessibleTextRole).toString();
    EXPECT_EQ(said, (QStringList{"#Θάλασσα, 2 entries", "#θάλασσα_2, 1 entry", "#прогулка, 1 entry"}));
    ASSERT_EQ(focused(), QStringLiteral("tagList"));
    press(Qt::Key_Return);
    QElapsedTimer waited;
    waited.start();
    while (findAll()->searching() && waited.elapsed() < 20000) QApplication::processEvents();
    EXPECT_EQ(testing_support::control<QLineEdit>(*findAll(), "findWhat")->text(),
              QStringLiteral("#Θάλασσα"));
    const QStringList found = rows();
    ASSERT_EQ(found.size(), 2);
    EXPECT_TRUE(found[0].startsWith(QStringLiteral("2 [#Θάλασσα] ")));
    EXPECT_TRUE(found[1].startsWith(QStringLiteral("4 [#θάλασσα] ")));
    EXPECT_TRUE(host_.scriptDone());
}

}  // namespace
