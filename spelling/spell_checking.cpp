#include "spelling/spell_checking.h"

#include <QAction>
#include <QActionGroup>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QSignalBlocker>
#include <QTextBlock>

#include "controls/text_box.h"
#include "spelling/highlighter.h"
#include "spelling/speller.h"
#include "spelling/spelling_dialog.h"
#include "spelling/word_list.h"
#include "store/store_error.h"

namespace spelling {

SpellChecking::SpellChecking(controls::TextBox* box, QWidget* window, const QStringList& folders,
                             const QLocale& locale)
    : QObject(window),
      box_(box),
      viewport_(box->viewport()),
      dictionaries_(installedDictionaries(folders)),
      chosen_(dictionaryForLocale(dictionaries_, locale)),
      highlighter_(new Highlighter(box->document())) {
    createMenu(window);
    // The box's own right-click menu is shown from its viewport (the mouse) or from the box itself (the
    // menu key, Shift+F10): both are taken here.
    box_->installEventFilter(this);
    viewport_->installEventFilter(this);
    highlighter_->setTypingAt([this]() -> std::optional<Highlighter::Caret> {
        if (!typing_) return std::nullopt;
        const QTextCursor caret = box_->textCursor();
        return Highlighter::Caret{caret.blockNumber(), caret.positionInBlock()};
    });
    // A move of the caret that no typing made finishes the word typed.
    connect(box_, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        if (!typing_) finishTypedWord();
    });
    applyChoice();
}

SpellChecking::~SpellChecking() {
    // The loader's call back is dropped with this object; its thread must be done before it goes.
    if (loader_.joinable()) loader_.join();
    // Where the document outlives this, its highlighter must not ask a speller gone.
    delete highlighter_.data();
}

void SpellChecking::createMenu(QWidget* window) {
    menu_ = new QMenu(QStringLiteral("&Spelling"), window);
    menu_->setObjectName(QStringLiteral("mnuSpelling"));
    auto named = [](QAction* action, const char* name) {
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    if (dictionaries_.empty()) {
        // Said where the person looks for spelling; the rest of the program goes on without it.
        named(menu_->addAction(QStringLiteral("No spelling dictionary is installed")), "mnuSpellingNone")
            ->setEnabled(false);
        return;
    }
    checkAction_ = named(menu_->addAction(QStringLiteral("&Check Spelling...")), "mnuSpellingCheck");
    checkAction_->setShortcut(Qt::Key_F7);
    connect(checkAction_, &QAction::triggered, this, &SpellChecking::checkSpelling);
    asYouTypeAction_ =
        named(menu_->addAction(QStringLiteral("Check Spelling as You &Type")), "mnuSpellingAsYouType");
    asYouTypeAction_->setCheckable(true);
    asYouTypeAction_->setChecked(asYouType_);
    connect(asYouTypeAction_, &QAction::toggled, this, [this](bool on) {
        asYouType_ = on;
        markAgain();
    });
    menu_->addSeparator();
    QMenu* language = menu_->addMenu(QStringLiteral("&Language"));
    language->setObjectName(QStringLiteral("mnuSpellingLanguage"));
    languages_ = new QActionGroup(language);
    for (std::size_t i = 0; i < dictionaries_.size(); ++i) {
        QAction* item = language->addAction(dictionaries_[i].name());
        item->setObjectName(QStringLiteral("mnuSpellingLanguage_") + dictionaries_[i].code);
        item->setCheckable(true);
        item->setChecked(chosen_ == i);
        languages_->addAction(item);
        connect(item, &QAction::triggered, this, [this, i] { chooseDictionary(i); });
    }
}

const Dictionary* SpellChecking::dictionary() const { return speller_ ? &speller_->dictionary() : nullptr; }

void SpellChecking::chooseDictionary(std::size_t index) {
    if (index >= dictionaries_.size()) return;
    chosen_ = index;
    if (languages_) languages_->actions().at(qsizetype(index))->setChecked(true);
    applyChoice();
}

void SpellChecking::applyChoice() {
    waitForDictionary();
    speller_.reset();
    if (checkAction_) checkAction_->setEnabled(false);
    markAgain();
    if (!chosen_) return;
    // A dictionary takes tens of milliseconds to load (some languages' far more), which the window's
    // first show would wait for: it is loaded on a thread of its own, and the text is marked once it is
    // in.
    loader_ = std::thread([this, dictionary = dictionaries_[*chosen_]] {
        auto speller = std::make_unique<Speller>(dictionary);
        if (!speller->usable()) speller.reset();
        loaded_ = std::move(speller);
        QMetaObject::invokeMethod(this, &SpellChecking::waitForDictionary, Qt::QueuedConnection);
    });
}

void SpellChecking::waitForDictionary() {
    if (!loader_.joinable()) return;
    loader_.join();
    speller_ = std::move(loaded_);
    if (speller_) {
        for (const QString& word : added_) speller_->accept(word);
        for (const QString& word : ignored_) speller_->accept(word);
    }
    if (checkAction_) checkAction_->setEnabled(speller_ != nullptr);
    markAgain();
}

void SpellChecking::markAgain() {
    if (!highlighter_) return;
    // Marking the text again tells the document that its layout changed, which the box would pass on as
    // a change of its text: the entry would count as changed (Save enabled, a draft taken) though not a
    // character of it did.
    const QSignalBlocker quiet(box_);
    highlighter_->setSpeller(asYouType_ ? speller_.get() : nullptr);
}

void SpellChecking::useWordList(const std::string& path) {
    wordListPath_ = path;
    if (path.empty()) return;
    try {
        for (const QString& word : readWordList(path)) {
            added_ << word;
            if (speller_) speller_->accept(word);
        }
    } catch (const store::StoreError& error) {
        // Words added from now on are kept for this run only: a list that cannot be read might be
        // written over.
        wordListPath_.clear();
        emit wordListFailed(error);
    }
    markAgain();
}

bool SpellChecking::isMisspelt(QStringView word) const { return speller_ && !speller_->isCorrect(word); }

QStringList SpellChecking::suggestionsFor(QStringView word) const {
    return speller_ ? speller_->suggestions(word) : QStringList();
}

void SpellChecking::addWord(const QString& word) {
    added_ << word;
    if (speller_) speller_->accept(word);
    markAgain();
    if (wordListPath_.empty()) return;
    try {
        addToWordList(wordListPath_, word);
    } catch (const store::StoreError& error) {
        emit wordListFailed(error);
    }
}

void SpellChecking::ignoreWord(const QString& word) {
    ignored_ << word;
    if (speller_) speller_->accept(word);
    markAgain();
}

bool SpellChecking::replace(int start, int end, const QString& text) {
    return box_->replaceRange(start, end, text);
}

void SpellChecking::checkSpelling() {
    if (!speller_) return;
    if (!dialog_) dialog_ = new SpellingDialog(*this, box_, box_->window());
    dialog_->start();
}

bool SpellChecking::continuesWord(const QKeyEvent& key) {
    if (key.key() == Qt::Key_Backspace || key.key() == Qt::Key_Delete)
        return key.modifiers() == Qt::NoModifier;
    const QString text = key.text();
    if (text.isEmpty() || (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return false;
    const QChar c = text.at(0);
    return c.isLetterOrNumber() || c.isMark() || c.isSurrogate() || c == u'\'' || c == QChar(0x2019);
}

void SpellChecking::finishTypedWord() {
    typing_ = false;
    if (!highlighter_) return;
    const std::optional<int> block = highlighter_->unmarkedBlock();
    if (!block) return;
    const QTextBlock paragraph = box_->document()->findBlockByNumber(*block);
    if (!paragraph.isValid()) return;
    const QSignalBlocker quiet(box_);
    highlighter_->rehighlightBlock(paragraph);
}

bool SpellChecking::eventFilter(QObject* watched, QEvent* event) {
    // The box being destroyed still gets events (its focus leaving) once its text editor is gone.
    if (!qobject_cast<QPlainTextEdit*>(box_)) return false;
    // Seen before the box handles them: whether the change a key makes is a word being typed.
    // The word typed is finished by the change or the move the key then makes: a character that ends
    // the word marks its paragraph again anyway, and a move of the caret calls finishTypedWord.
    if (watched == box_ && event->type() == QEvent::KeyPress) {
        typing_ = continuesWord(*static_cast<QKeyEvent*>(event));
    } else if ((watched == box_ && event->type() == QEvent::FocusOut) ||
               (watched == viewport_ && event->type() == QEvent::MouseButtonPress)) {
        finishTypedWord();
    }
    if (event->type() == QEvent::ContextMenu && speller_ && !box_->isReadOnly()) {
        auto* menuEvent = static_cast<QContextMenuEvent*>(event);
        showContextMenu(static_cast<QWidget*>(watched), menuEvent->pos(),
                        menuEvent->reason() == QContextMenuEvent::Keyboard, menuEvent->globalPos());
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void SpellChecking::showContextMenu(QWidget* receiver, const QPoint& position, bool byKeyboard,
                                    const QPoint& globalPosition) {
    // From the keyboard the menu is about the word at the caret, from the mouse the word clicked.
    const QPoint inViewport = receiver == box_ ? box_->viewport()->mapFrom(box_, position) : position;
    const QTextCursor at = byKeyboard ? box_->textCursor() : box_->cursorForPosition(inViewport);
    const QTextBlock block = at.block();
    const std::optional<WordSpan> span = wordAt(block.text(), at.positionInBlock());
    // Shown without a loop of its own, as the box shows its own menu, and gone once closed.
    QMenu* menu = box_->createStandardContextMenu(inViewport);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (span) {
        const QString word = block.text().mid(span->start, span->length);
        if (isMisspelt(word)) {
            const int start = int(block.position() + span->start);
            const int end = int(start + span->length);
            QAction* first = menu->actions().value(0);
            const QStringList suggestions = suggestionsFor(word);
            for (const QString& suggestion : suggestions) {
                QAction* item = new QAction(suggestion, menu);
                connect(item, &QAction::triggered, this, [this, start, end, word, suggestion] {
                    // Only over the word the menu was opened on, should the text have changed since.
                    QTextDocument* document = box_->document();
                    if (end >= document->characterCount()) return;
                    QTextCursor at(document);
                    at.setPosition(start);
                    at.setPosition(end, QTextCursor::KeepAnchor);
                    if (at.selectedText() == word) replace(start, end, suggestion);
                });
                menu->insertAction(first, item);
            }
            if (suggestions.isEmpty()) {
                QAction* none = new QAction(QStringLiteral("(No Suggestions)"), menu);
                none->setEnabled(false);
                menu->insertAction(first, none);
            }
            menu->insertSeparator(first);
            QAction* add = new QAction(QStringLiteral("Add to Dictionary"), menu);
            connect(add, &QAction::triggered, this, [this, word] { addWord(word); });
            QAction* ignore = new QAction(QStringLiteral("Ignore"), menu);
            connect(ignore, &QAction::triggered, this, [this, word] { ignoreWord(word); });
            menu->insertAction(first, add);
            menu->insertAction(first, ignore);
            menu->insertSeparator(first);
        }
    }
    const QPoint where =
        byKeyboard ? box_->viewport()->mapToGlobal(box_->cursorRect().bottomLeft()) : globalPosition;
    menu->popup(where);
}

}  // namespace spelling
