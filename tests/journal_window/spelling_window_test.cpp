// Spell checking in the journal window, with the dictionary the machine has installed (American English,
// which the set-up installs): the marks of an entry shown change nothing of it, a suggestion chosen is
// stored as typing is, and the words added live in the journal's folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

#include "controls/clickable_image.h"
#include "controls/text_box.h"
#include "spelling/dictionaries.h"
#include "spelling/spell_checking.h"
#include "tests/sealed_journal/sealed_journal_fixture.h"
#include "tests/support/journal_window_fixture.h"

// Lists of words in failures as the words, not their bytes.
inline void PrintTo(const QStringList& words, std::ostream* out) {
    *out << '{' << words.join(u'|').toStdString() << '}';
}

namespace {

using testing_support::JournalTest;
using testing_support::recordBytes;
using testing_support::storedText;

QStringList markedWords(const QPlainTextEdit& box) {
    QStringList words;
    for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next())
        for (const QTextLayout::FormatRange& range : block.layout()->formats())
            if (range.format.underlineStyle() == QTextCharFormat::WaveUnderline)
                words << block.text().mid(range.start, range.length);
    return words;
}

class SpellingWindowTest : public JournalTest {
protected:
    void SetUp() override {
        if (spelling::installedDictionaries({QString::fromLatin1(spelling::kDictionaryFolder)}).empty())
            GTEST_SKIP() << "no Hunspell dictionary installed (scripts/setup installs hunspell-en-us)";
    }
    // A window started, its dictionary loaded.
    std::unique_ptr<journal_window::Form1> startLoaded() {
        auto window = start();
        window->findChild<spelling::SpellChecking*>()->waitForDictionary();
        return window;
    }
    // The menu key in the text box, and an item of the menu it opens chosen.
    static void chooseFromMenu(controls::TextBox* box, const QString& caption) {
        QContextMenuEvent event(QContextMenuEvent::Keyboard, box->cursorRect().center(),
                                box->viewport()->mapToGlobal(box->cursorRect().center()));
        QCoreApplication::sendEvent(box, &event);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == caption) chosen = action;
        ASSERT_NE(chosen, nullptr) << caption.toStdString();
        chosen->trigger();
        menu->close();
        QCoreApplication::processEvents();
    }
};

TEST_F(SpellingWindowTest, AnEntryShownIsMarkedWithoutCountingAsAChange) {
    const std::string journal =
        recordBytes("Monday", "March 02, 2026", "It isn't cold. I wrte every dai.", 3);
    writeJournal(journal);
    auto window = startLoaded();
    auto* box = control<controls::TextBox>(*window, "Text3");
    EXPECT_EQ(markedWords(*box), (QStringList{"wrte", "dai"}));
    // Ignoring a word marks the text again, which is no change of it: no change signal, so no draft
    // and nothing stored.
    QSignalSpy changes(box, &QPlainTextEdit::textChanged);
    box->moveCursor(QTextCursor::End);
    box->moveCursor(QTextCursor::PreviousCharacter);
    chooseFromMenu(box, QStringLiteral("Ignore"));
    EXPECT_EQ(markedWords(*box), QStringList{"wrte"});
    EXPECT_EQ(changes.count(), 0);
    EXPECT_FALSE(control<QTimer>(*window, "draftTimer")->isActive());
    window.reset();
    EXPECT_EQ(this->journal(), journal);
}

TEST_F(SpellingWindowTest, ASuggestionChosenIsStoredAsTypingIs) {
    writeJournal(recordBytes("Monday", "March 02, 2026", "", 3));
    auto window = startLoaded();
    auto* box = control<controls::TextBox>(*window, "Text3");
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("I wrte"));
    // Marked once the caret leaves the end of the word typed.
    EXPECT_TRUE(markedWords(*box).isEmpty());
    QTest::keyClick(box, Qt::Key_Left);
    EXPECT_EQ(markedWords(*box), QStringList{"wrte"});
    chooseFromMenu(box, QStringLiteral("write"));
    EXPECT_EQ(box->toPlainText(), QStringLiteral("I write"));
    host_.expectMessage(QStringLiteral("Entry Saved"));
    QTest::mouseClick(control<controls::ClickableImage>(*window, "cmdSave"), Qt::LeftButton);
    EXPECT_EQ(storedText(journal(), 1).substr(0, 8), "I write ");
}

TEST_F(SpellingWindowTest, WordsAddedAreKeptInTheJournalsFolderForTheNextStart) {
    writeJournal(recordBytes("Monday", "March 02, 2026", "Dear Wendlebury,", 3));
    {
        auto window = startLoaded();
        auto* box = control<controls::TextBox>(*window, "Text3");
        EXPECT_EQ(markedWords(*box), QStringList{"Wendlebury"});
        box->moveCursor(QTextCursor::End);
        box->moveCursor(QTextCursor::PreviousCharacter);
        chooseFromMenu(box, QStringLiteral("Add to Dictionary"));
        EXPECT_TRUE(markedWords(*box).isEmpty());
    }
    const std::string list = folder_.file("words.txt");
    EXPECT_EQ(testing_support::readBytes(list), "Wendlebury\n");
    struct stat info {};
    ASSERT_EQ(::stat(list.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    auto window = startLoaded();
    EXPECT_TRUE(markedWords(*control<controls::TextBox>(*window, "Text3")).isEmpty());
}

TEST_F(SpellingWindowTest, AWordListThatCannotBeReadIsToldAndTheJournalOpensAllTheSame) {
    writeJournal(recordBytes("Monday", "March 02, 2026", "Dear Wendlebury,", 3));
    const std::string list = folder_.file("words.txt");
    ASSERT_EQ(::mkfifo(list.c_str(), 0600), 0);
    host_.expectMessage(QStringLiteral("Wendle Journal 95 cannot open ") + QString::fromStdString(list) +
                            QStringLiteral(": it is a named pipe, not a plain file. The words you add to the "
                                           "dictionary are kept only until the program ends."),
                        platform::MessageAnswer::Ok);
    auto window = startLoaded();
    EXPECT_TRUE(host_.scriptDone());
    EXPECT_EQ(control<controls::TextBox>(*window, "Text3")->toPlainText(),
              QStringLiteral("Dear Wendlebury,"));
}

// On an encrypted journal a word list in the clear would tell words of the diary: the word added holds
// for the run, and no file of the folder holds it.
TEST_F(SpellingWindowTest, OnASealedJournalAddedWordsStayForTheRunOnly) {
    const journal::TextEntry entry{"Monday", "March 02, 2026", "Dear Wendlebury,", 3};
    testing_support::writeBytes(folder_.file("entries.sealed"), sealed_testing::journalOf({entry}));
    host_.expectInput("Enter password:", QString::fromUtf8(sealed_testing::kPassword));
    auto window = startLoaded();
    auto* box = control<controls::TextBox>(*window, "Text3");
    EXPECT_EQ(markedWords(*box), QStringList{"Wendlebury"});
    box->moveCursor(QTextCursor::End);
    box->moveCursor(QTextCursor::PreviousCharacter);
    chooseFromMenu(box, QStringLiteral("Add to Dictionary"));
    EXPECT_TRUE(markedWords(*box).isEmpty());
    window.reset();
    for (const auto& file : std::filesystem::recursive_directory_iterator(folder_.path())) {
        if (!file.is_regular_file()) continue;
        SCOPED_TRACE(file.path().string());
        EXPECT_EQ(testing_support::readBytes(file.path().string()).find("Wendlebury"), std::string::npos);
    }
    EXPECT_FALSE(std::filesystem::exists(folder_.file("words.txt")));
}

}  // namespace
