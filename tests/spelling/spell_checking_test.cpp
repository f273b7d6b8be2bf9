// Spell checking of a text box as a person works it: the marks as the text is typed or set, the
// right-click menu from the keyboard, the word list, the Check Spelling walk, and a machine with no
// dictionary. The dictionaries are the tests' own, so that no answer depends on those installed.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <functional>

#include "controls/text_box.h"
#include "spelling/spell_checking.h"
#include "spelling/spelling_dialog.h"
#include "store/store_error.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

// Lists of words in failures as the words, not their bytes.
inline void PrintTo(const QStringList& words, std::ostream* out) {
    *out << '{' << words.join(u'|').toStdString() << '}';
}

namespace {

const QString kDictionaries = QStringLiteral(WENDLE_TEST_DICTIONARIES);

// The words drawn with the wavy line, in their order.
QStringList markedWords(const QPlainTextEdit& box) {
    QStringList words;
    for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next())
        for (const QTextLayout::FormatRange& range : block.layout()->formats())
            if (range.format.underlineStyle() == QTextCharFormat::WaveUnderline)
                words << block.text().mid(range.start, range.length);
    return words;
}

class SpellCheckingTest : public testing::Test {
protected:
    explicit SpellCheckingTest(QStringList folders = {kDictionaries}) {
        box_ = new controls::TextBox(&window_);
        box_->resize(400, 200);
        checking_ = new spelling::SpellChecking(box_, &window_, folders,
                                                QLocale(QLocale::English, QLocale::UnitedStates));
        checking_->waitForDictionary();
        window_.resize(420, 220);
        window_.show();
        box_->setFocus();
    }

    void type(const QString& text) { QTest::keyClicks(box_, text); }

    // Opens the box's menu as the menu key does, at the caret, and runs `choose` on it while it is open.
    void contextMenu(const std::function<void(QMenu&)>& choose) {
        QContextMenuEvent event(QContextMenuEvent::Keyboard, box_->cursorRect().center(),
                                box_->viewport()->mapToGlobal(box_->cursorRect().center()));
        QCoreApplication::sendEvent(box_, &event);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        choose(*menu);
        if (menu->isVisible()) menu->close();
        QCoreApplication::processEvents();
    }
    static QStringList captions(const QMenu& menu) {
        QStringList texts;
        for (const QAction* action : menu.actions()) texts << (action->isSeparator() ? "-" : action->text());
        return texts;
    }
    static void trigger(QMenu& menu, const QString& caption) {
        for (QAction* action : menu.actions())
            if (action->text() == caption) return action->trigger();
        ADD_FAILURE() << "no item " << caption.toStdString();
    }
    QAction* menuItem(const char* name) const { return checking_->menu()->findChild<QAction*>(name); }

    QWidget window_;
    controls::TextBox* box_;
    spelling::SpellChecking* checking_;
};

TEST_F(SpellCheckingTest, WordsAreMarkedAsTheyAreTypedAndWhenTheTextIsSet) {
    type(QStringLiteral("I wrte every dai. It isn't cold"));
    EXPECT_EQ(markedWords(*box_), (QStringList{"wrte", "dai"}));
    // A key is one change, marks or no marks; the word being typed is marked once it is finished, by a
    // character that ends it or by a move of the caret, not letter by letter.
    QSignalSpy typed(box_, &QPlainTextEdit::textChanged);
    type(QStringLiteral("d"));
    EXPECT_EQ(typed.count(), 1);
    EXPECT_EQ(markedWords(*box_), (QStringList{"wrte", "dai"}));
    type(QStringLiteral("."));
    EXPECT_EQ(markedWords(*box_), (QStringList{"wrte", "dai", "coldd"}));
    type(QStringLiteral(" wrng"));
    QTest::keyClick(box_, Qt::Key_Backspace);
    EXPECT_EQ(markedWords(*box_), (QStringList{"wrte", "dai", "coldd"}));
    QTest::keyClick(box_, Qt::Key_Left);
    EXPECT_EQ(markedWords(*box_), (QStringList{"wrte", "dai", "coldd", "wrn"}));
    // The marks are no change of the text: no change signal, and nothing for undo.
    QSignalSpy changes(box_, &QPlainTextEdit::textChanged);
    checking_->ignoreWord(QStringLiteral("dai"));
    EXPECT_EQ(markedWords(*box_), (QStringList{"wrte", "coldd", "wrn"}));
    EXPECT_EQ(changes.count(), 0);
    box_->setPlainText(QStringLiteral("the rain\nwas cld at dwn"));
    EXPECT_EQ(markedWords(*box_), (QStringList{"cld", "dwn"}));
    menuItem("mnuSpellingAsYouType")->trigger();
    EXPECT_TRUE(markedWords(*box_).isEmpty());
    menuItem("mnuSpellingAsYouType")->trigger();
    EXPECT_EQ(markedWords(*box_), (QStringList{"cld", "dwn"}));
}

// A key asks again only of the words it touched; the rest keep their answers, also where an apostrophe
// beside the change joined two words before it and no longer does.
TEST_F(SpellCheckingTest, AnEditInTheMiddleOfAParagraphMarksTheWordsItChanged) {
    box_->setPlainText(QStringLiteral("isn'tx cold a isn't it cld"));
    EXPECT_EQ(markedWords(*box_), (QStringList{"isn'tx", "cld"}));
    QTextCursor caret = box_->textCursor();
    caret.setPosition(4);
    box_->setTextCursor(caret);
    QTest::keyClick(box_, Qt::Key_Delete);
    QTest::keyClick(box_, Qt::Key_Delete);
    EXPECT_EQ(box_->toPlainText(), QStringLiteral("isn' cold a isn't it cld"));
    EXPECT_EQ(markedWords(*box_), (QStringList{"isn", "cld"}));
    caret.setPosition(9);
    box_->setTextCursor(caret);
    type(QStringLiteral("x"));
    QTest::keyClick(box_, Qt::Key_End);
    EXPECT_EQ(markedWords(*box_), (QStringList{"isn", "coldx", "cld"}));
}

TEST_F(SpellCheckingTest, ASuggestionChosenFromTheMenuKeyReplacesTheWordAsOneUndoableEdit) {
    type(QStringLiteral("I wrte"));
    QSignalSpy changes(box_, &QPlainTextEdit::textChanged);
    contextMenu([](QMenu& menu) {
        const QStringList items = captions(menu);
        ASSERT_GE(items.size(), 5);
        EXPECT_TRUE(items.mid(0, items.indexOf("-")).contains("write")) << items.join('|').toStdString();
        EXPECT_TRUE(items.contains("Add to Dictionary"));
        EXPECT_TRUE(items.contains("Ignore"));
        trigger(menu, QStringLiteral("write"));
    });
    EXPECT_EQ(box_->toPlainText(), QStringLiteral("I write"));
    EXPECT_TRUE(markedWords(*box_).isEmpty());
    EXPECT_GE(changes.count(), 1);
    box_->undo();
    EXPECT_EQ(box_->toPlainText(), QStringLiteral("I wrte"));
}

TEST_F(SpellCheckingTest, AReplacementThatDoesNotFitTheLimitChangesNothingAndIsTold) {
    box_->setLimit(8, [](QStringView text) { return text.size(); });
    type(QStringLiteral("I wrte"));
    QSignalSpy refused(box_, &controls::TextBox::typedPastLimit);
    EXPECT_FALSE(checking_->replace(2, 6, QStringLiteral("written")));
    EXPECT_EQ(box_->toPlainText(), QStringLiteral("I wrte"));
    EXPECT_EQ(refused.count(), 1);
}

TEST_F(SpellCheckingTest, ACorrectWordGetsTheBoxsOwnMenuOnly) {
    type(QStringLiteral("the rain"));
    contextMenu([](QMenu& menu) {
        EXPECT_FALSE(captions(menu).contains("Add to Dictionary"));
        EXPECT_FALSE(captions(menu).contains("Ignore"));
    });
}

TEST_F(SpellCheckingTest, AddedWordsGoToTheWordListAndComeBackAtTheNextStart) {
    testing_support::TempFolder folder;
    const std::string list = folder.file("words.txt");
    checking_->useWordList(list);
    type(QStringLiteral("Wendle wrte."));
    EXPECT_EQ(markedWords(*box_), (QStringList{"Wendle", "wrte"}));
    box_->moveCursor(QTextCursor::Start);
    contextMenu([](QMenu& menu) { trigger(menu, QStringLiteral("Add to Dictionary")); });
    EXPECT_EQ(markedWords(*box_), QStringList{"wrte"});
    EXPECT_EQ(testing_support::readBytes(list), "Wendle\n");
    // Ignored is for this run only: it reaches no file.
    box_->moveCursor(QTextCursor::End);
    box_->moveCursor(QTextCursor::PreviousCharacter);
    contextMenu([](QMenu& menu) { trigger(menu, QStringLiteral("Ignore")); });
    EXPECT_TRUE(markedWords(*box_).isEmpty());
    EXPECT_EQ(testing_support::readBytes(list), "Wendle\n");

    // The next start, in another language and back, keeps the added word.
    controls::TextBox box(&window_);
    spelling::SpellChecking next(&box, &window_, {kDictionaries}, QLocale(QLocale::German, QLocale::Germany));
    next.useWordList(list);
    next.waitForDictionary();
    box.setPlainText(QStringLiteral("Regen Wendle"));
    EXPECT_EQ(markedWords(box), QStringList{});
    next.chooseDictionary(0);
    next.waitForDictionary();
    EXPECT_EQ(next.dictionary()->code, QStringLiteral("en_US"));
    EXPECT_EQ(markedWords(box), QStringList{"Regen"});
}

TEST_F(SpellCheckingTest, AWordListThatCannotBeWrittenIsToldAndTheWordKeptForTheRun) {
    testing_support::TempFolder folder;
    const std::string list = folder.file("words.txt");
    ASSERT_EQ(::mkdir(list.c_str(), 0700), 0);
    std::vector<std::string> failures;
    QObject::connect(checking_, &spelling::SpellChecking::wordListFailed,
                     [&](const store::StoreError& error) { failures.push_back(error.file()); });
    checking_->useWordList(list);
    type(QStringLiteral("Wendle"));
    checking_->addWord(QStringLiteral("Wendle"));
    EXPECT_EQ(failures, std::vector<std::string>{list});
    EXPECT_TRUE(markedWords(*box_).isEmpty());
}

TEST_F(SpellCheckingTest, TheLanguageMenuListsTheInstalledDictionaries) {
    const QMenu* language = checking_->menu()->findChild<QMenu*>("mnuSpellingLanguage");
    ASSERT_NE(language, nullptr);
    EXPECT_EQ(captions(*language),
              (QStringList{"English (United States)", "French (France)", "German (Germany)"}));
    EXPECT_TRUE(language->actions().at(0)->isChecked());
    language->actions().at(2)->trigger();
    // Loaded on its own thread: until it is in, nothing is marked and F7 waits for it; the event loop
    // then puts it to use by itself.
    EXPECT_EQ(checking_->dictionary(), nullptr);
    EXPECT_FALSE(menuItem("mnuSpellingCheck")->isEnabled());
    EXPECT_TRUE(QTest::qWaitFor([&] { return checking_->dictionary() != nullptr; }, 30000));
    EXPECT_TRUE(menuItem("mnuSpellingCheck")->isEnabled());
    EXPECT_EQ(checking_->dictionary()->code, QStringLiteral("de_DE"));
    EXPECT_FALSE(language->actions().at(0)->isChecked());
    EXPECT_EQ(menuItem("mnuSpellingCheck")->shortcut(), QKeySequence(Qt::Key_F7));
}

TEST_F(SpellCheckingTest, CheckSpellingWalksTheWordsWithTheirSentencesAndSaysEach) {
    type(QStringLiteral("It was cld. I wrte every dai"));
    QTest::keyClick(box_, Qt::Key_Return);
    type(QStringLiteral("at dawn."));
    menuItem("mnuSpellingCheck")->trigger();
    spelling::SpellingDialog* dialog = checking_->dialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isVisible());
    auto* list = dialog->findChild<QListWidget*>("suggestionList");
    auto* change = dialog->findChild<QPushButton*>("changeButton");
    auto* ignore = dialog->findChild<QPushButton*>("ignoreButton");

    EXPECT_EQ(dialog->word(), QStringLiteral("cld"));
    EXPECT_EQ(dialog->sentence(), QStringLiteral("It was cld."));
    ASSERT_TRUE(dialog->suggestions().contains(QStringLiteral("cold")));
    EXPECT_EQ(dialog->spoken(),
              QStringLiteral("Not in dictionary: cld. Sentence: It was cld. Suggestions: ") +
                  dialog->suggestions().join(QStringLiteral(", ")) + u'.');
    EXPECT_EQ(box_->textCursor().selectedText(), QStringLiteral("cld"));
    list->setCurrentRow(int(dialog->suggestions().indexOf(QStringLiteral("cold"))));
    QTest::mouseClick(change, Qt::LeftButton);
    EXPECT_EQ(box_->toPlainText(), QStringLiteral("It was cold. I wrte every dai\nat dawn."));

    EXPECT_EQ(dialog->word(), QStringLiteral("wrte"));
    EXPECT_EQ(dialog->sentence(), QStringLiteral("I wrte every dai"));
    QTest::mouseClick(ignore, Qt::LeftButton);
    EXPECT_EQ(dialog->word(), QStringLiteral("dai"));
    // Enter on a suggestion in the list changes the word to it.
    list->setCurrentRow(int(dialog->suggestions().indexOf(QStringLiteral("day"))));
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(box_->toPlainText(), QStringLiteral("It was cold. I wrte every day\nat dawn."));
    EXPECT_TRUE(dialog->word().isEmpty());
    EXPECT_EQ(dialog->spoken(), QStringLiteral("The spelling check is complete."));
    EXPECT_FALSE(change->isEnabled());
    // Both changes are undone as typing is, one at a time.
    box_->undo();
    EXPECT_EQ(box_->toPlainText(), QStringLiteral("It was cold. I wrte every dai\nat dawn."));
}

// No dictionary installed: the menu says so, and the box types and offers its own menu as before.
class NoDictionaryTest : public SpellCheckingTest {
protected:
    NoDictionaryTest() : SpellCheckingTest({QStringLiteral("/nonexistent/hunspell")}) {}
};

TEST_F(NoDictionaryTest, TheMenuSaysSoAndNothingElseChanges) {
    const QList<QAction*> items = checking_->menu()->actions();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0]->text(), QStringLiteral("No spelling dictionary is installed"));
    EXPECT_FALSE(items[0]->isEnabled());
    EXPECT_EQ(checking_->dictionary(), nullptr);
    type(QStringLiteral("I wrte"));
    EXPECT_EQ(box_->toPlainText(), QStringLiteral("I wrte"));
    EXPECT_TRUE(markedWords(*box_).isEmpty());
    checking_->checkSpelling();
    EXPECT_EQ(checking_->dialog(), nullptr);
    // The box's own menu still comes, without spelling items.
    contextMenu([](QMenu& menu) {
        EXPECT_TRUE(captions(menu).contains(QStringLiteral("&Undo\tCtrl+Z")))
            << captions(menu).join('|').toStdString();
        EXPECT_FALSE(captions(menu).contains("Ignore"));
    });
}

}  // namespace
