#pragma once

#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "spelling/dictionaries.h"
#include "spelling/highlighter.h"
#include "spelling/spelling_dialog.h"
#include "spelling/words.h"

class QAction;
class QKeyEvent;
class QActionGroup;
class QMenu;
class QTextBlock;

namespace controls {
class TextBox;
}
namespace store {
class StoreError;
}

namespace spelling {

class Highlighter;
class Speller;

// Spell checking of one text box: the marks as one types, the right-click menu of a misspelt word, the
// Spelling menu (the walk through the misspelt words, marking on or off, the language) and the person's
// word list. A replacement goes through the box's own editing, so that undo, the limit and whoever
// keeps the box's text see it as typing.
class SpellChecking : public QObject {
    Q_OBJECT
public:
    // The dictionaries are looked for in `folders`; the one of `locale`'s language is taken at the start.
    SpellChecking(controls::TextBox* box, QWidget* window,
                  const QStringList& folders = {QString::fromLatin1(kDictionaryFolder)},
                  const QLocale& locale = QLocale());
    ~SpellChecking() override;

    // The Spelling menu, for the window's menu bar.
    QMenu* menu() const { return menu_; }
    // Where the words added go and come from; empty keeps them for this run only. Reads the list and marks
    // the text again. A list that cannot be read is signalled, and the words added then stay for the run.
    void useWordList(const std::string& path);

    const std::vector<Dictionary>& dictionaries() const { return dictionaries_; }
    // The dictionary in use: none where none is installed, none fits the locale until one is chosen, or
    // the one chosen is still loading.
    const Dictionary* dictionary() const;
    // Loads the dictionary on a thread of its own; the marks come once it is in.
    void chooseDictionary(std::size_t index);
    // Waits for the dictionary being loaded, if any, and puts it to use (tests and benchmarks; the
    // event loop does it as soon as it is loaded).
    void waitForDictionary();

    // Whether the word is one to mark (the dictionary in use does not know it).
    bool isMisspelt(QStringView word) const;
    QStringList suggestionsFor(QStringView word) const;
    // "Add to Dictionary": the word is spelt right from now on, and kept in the word list.
    void addWord(const QString& word);
    // "Ignore": the word is spelt right until the program ends.
    void ignoreWord(const QString& word);
    // Puts text in place of the box's characters from start to end, through the box's own editing.
    bool replace(int start, int end, const QString& text);

    // The Check Spelling... command (F7).
    void checkSpelling();
    SpellingDialog* dialog() const { return dialog_; }

signals:
    // The word list could not be read or written.
    void wordListFailed(const store::StoreError& error);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createMenu(QWidget* window);
    void applyChoice();
    void markAgain();
    // The word left unmarked while it was typed is finished (the caret left it, the box lost the focus):
    // its paragraph is marked again.
    void finishTypedWord();
    // Whether a key pressed goes on typing a word: a letter, a digit, an apostrophe, or an erasure.
    static bool continuesWord(const QKeyEvent& key);
    // The misspelt word under the context menu, its place in the document, and the menu's items for it.
    void showContextMenu(QWidget* receiver, const QPoint& position, bool byKeyboard,
                         const QPoint& globalPosition);

    controls::TextBox* box_;
    QWidget* viewport_;
    std::vector<Dictionary> dictionaries_;
    std::optional<std::size_t> chosen_;
    std::unique_ptr<Speller> speller_;
    // The thread loading the dictionary chosen, and what it loaded (null where it cannot be used).
    std::thread loader_;
    std::unique_ptr<Speller> loaded_;
    // Owned by the box's document, which may go first.
    QPointer<Highlighter> highlighter_;
    bool asYouType_ = true;
    // The last key pressed in the box went on typing a word.
    bool typing_ = false;
    // Added to the word list, and ignored, in this run: laid again over a dictionary chosen later.
    QStringList added_;
    QStringList ignored_;
    std::string wordListPath_;

    QMenu* menu_ = nullptr;
    QAction* checkAction_ = nullptr;
    QAction* asYouTypeAction_ = nullptr;
    QActionGroup* languages_ = nullptr;
    QPointer<SpellingDialog> dialog_;
};

}  // namespace spelling
