/*
 * Walks a text box's misspelt words one at a time and lets the person act on each. The walk has no
 * loop of its own: showNext searches from from_, stores the word found with its range in start_
 * and end_, fills the widgets and returns to the event loop. A button's slot then acts on that
 * stored word through SpellChecking, moves from_ past it and calls showNext again. When the search
 * runs out, showDone empties word_, which turns the three acting slots into no-ops until start
 * begins again at zero.
 */
#include "spelling/spelling_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

#include "controls/announcer.h"
#include "controls/text_box.h"
#include "spelling/spell_checking.h"
#include "spelling/words.h"

namespace spelling {

namespace {

// The sentence of the paragraph that holds the word at `at`, trimmed.
QString sentenceAround(const QString& paragraph, qsizetype at) {
    // In "One two. Thre four." the word at 14 is inside a sentence, so the search back gives 9 and
    // the one forward 19: "Thre four." is returned. A word at 9 already stands on a boundary, and
    // searching back from there would take in the sentence before. A search that finds nothing
    // returns -1, hence the fallbacks to the paragraph's ends.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Sentence, paragraph);
    finder.setPosition(at);
    qsizetype start = finder.isAtBoundary() ? at : finder.toPreviousBoundary();
    if (start < 0) start = 0;
    finder.setPosition(at);
    qsizetype end = finder.toNextBoundary();
    if (end < 0) end = paragraph.size();
    return paragraph.mid(start, end - start).trimmed();
}

QPushButton* button(const QString& caption, const char* name) {
    auto* made = new QPushButton(caption);
    made->setObjectName(QString::fromLatin1(name));
    // In a dialog a push button is auto-default unless told otherwise and would become the default
    // on getting the focus. With that off, the default is the one showNext or showDone sets.
    made->setAutoDefault(false);
    return made;
}

}  // namespace

// Neither the checking object nor the box is owned, and the slots use both, so they must last as
// long as the dialog can be used.
SpellingDialog::SpellingDialog(SpellChecking& checking, controls::TextBox* box, QWidget* parent)
    : QDialog(parent),
      checking_(checking),
      box_(box),
      wordLabel_(new QLabel),
      sentenceLabel_(new QLabel),
      suggestionList_(new QListWidget),
      changeButton_(button(QStringLiteral("&Change"), "changeButton")),
      ignoreButton_(button(QStringLiteral("&Ignore"), "ignoreButton")),
      addButton_(button(QStringLiteral("&Add to Dictionary"), "addButton")),
      closeButton_(button(QStringLiteral("Close"), "closeButton")),
      announcer_(new controls::Announcer(this)) {
    setObjectName(QStringLiteral("SpellingDialog"));
    setWindowTitle(QStringLiteral("Check Spelling"));
    // Modal so that the entry cannot change under the walk; shown with show(), not exec(), so that the
    // window's command returns and the event loop stays the program's one.
    setWindowModality(Qt::WindowModal);
    wordLabel_->setObjectName(QStringLiteral("wordLabel"));
    sentenceLabel_->setObjectName(QStringLiteral("sentenceLabel"));
    sentenceLabel_->setWordWrap(true);
    // The labels show text typed by the person: as plain text, something like <b> appears as
    // written and is not taken for markup.
    sentenceLabel_->setTextFormat(Qt::PlainText);
    wordLabel_->setTextFormat(Qt::PlainText);
    suggestionList_->setObjectName(QStringLiteral("suggestionList"));
    auto* wordCaption = new QLabel(QStringLiteral("Not in dictionary:"));
    auto* sentenceCaption = new QLabel(QStringLiteral("Sentence:"));
    auto* listCaption = new QLabel(QStringLiteral("&Suggestions:"));
    listCaption->setBuddy(suggestionList_);
    wordLabel_->setAccessibleName(wordCaption->text());
    sentenceLabel_->setAccessibleName(sentenceCaption->text());

    auto* grid = new QGridLayout;
    grid->addWidget(wordCaption, 0, 0);
    grid->addWidget(wordLabel_, 0, 1);
    grid->addWidget(sentenceCaption, 1, 0, Qt::AlignTop);
    grid->addWidget(sentenceLabel_, 1, 1);
    grid->addWidget(listCaption, 2, 0, Qt::AlignTop);
    grid->addWidget(suggestionList_, 2, 1);
    grid->setColumnStretch(1, 1);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {changeButton_, ignoreButton_, addButton_, closeButton_}) buttons->addWidget(b);
    buttons->addStretch();
    // This layout is installed on the dialog, so adding the other two to it makes the dialog the
    // parent, and so the owner, of the widgets made without one.
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(buttons);
    resize(480, 260);

    connect(changeButton_, &QPushButton::clicked, this, &SpellingDialog::change);
    connect(ignoreButton_, &QPushButton::clicked, this, &SpellingDialog::ignore);
    connect(addButton_, &QPushButton::clicked, this, &SpellingDialog::add);
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::close);
    // Enter on a suggestion, or a double click, changes the word to it.
    connect(suggestionList_, &QListWidget::itemActivated, this, &SpellingDialog::change);
}

QString SpellingDialog::sentence() const { return sentenceLabel_->text(); }

QString SpellingDialog::spoken() const { return announcer_->text(); }

void SpellingDialog::start() {
    from_ = 0;
    show();
    raise();
    activateWindow();
    showNext();
}

void SpellingDialog::showNext() {
    QTextDocument* document = box_->document();
    for (QTextBlock block = document->findBlock(from_); block.isValid(); block = block.next()) {
        const QString text = block.text();
        // Only the first block can have an offset: with from_ at 27, a block at 20 gives 7, and a
        // later one at 50 gives 0.
        const qsizetype offset = std::max(0, from_ - block.position());
        for (const WordSpan& span : wordsIn(text)) {
            if (span.start < offset) continue;
            const QString word = text.mid(span.start, span.length);
            if (!checking_.isMisspelt(word)) continue;
            // Spans count from the start of their block, the box's positions from the start of the
            // document: a span at 7 of length 4 in a block at 20 is 27 to 31, the end being
            // exclusive.
            start_ = int(block.position() + span.start);
            end_ = int(start_ + span.length);
            word_ = word;
            suggestions_ = checking_.suggestionsFor(word);
            // The word selected in the entry, so that a sighted person sees where it stands.
            QTextCursor selection(document);
            selection.setPosition(start_);
            selection.setPosition(end_, QTextCursor::KeepAnchor);
            box_->setTextCursor(selection);
            box_->ensureCursorVisible();

            const QString sentence = sentenceAround(text, span.start);
            wordLabel_->setText(word);
            sentenceLabel_->setText(sentence);
            suggestionList_->clear();
            suggestionList_->addItems(suggestions_);
            const bool any = !suggestions_.isEmpty();
            // The first suggestion is made current because change takes the current item and does
            // nothing without one.
            if (any) suggestionList_->setCurrentRow(0);
            suggestionList_->setEnabled(any);
            changeButton_->setEnabled(any);
            ignoreButton_->setEnabled(true);
            addButton_->setEnabled(true);
            changeButton_->setDefault(any);
            (any ? static_cast<QWidget*>(suggestionList_) : ignoreButton_)->setFocus();
            // Both texts go in with one arg call, so a "%2" typed in the entry stays as it is;
            // chained calls would replace it.
            QString said = QStringLiteral("Not in dictionary: %1. Sentence: %2").arg(word, sentence);
            if (!said.endsWith(u'.') && !said.endsWith(u'!') && !said.endsWith(u'?')) said += u'.';
            said += any ? QStringLiteral(" Suggestions: %1.").arg(suggestions_.join(QStringLiteral(", ")))
                        : QStringLiteral(" No suggestions.");
            announcer_->announce(said);
            return;
        }
    }
    showDone();
}

void SpellingDialog::showDone() {
    // change, ignore and add return at once while this is empty.
    word_.clear();
    suggestions_.clear();
    wordLabel_->clear();
    sentenceLabel_->setText(QStringLiteral("The spelling check is complete."));
    suggestionList_->clear();
    suggestionList_->setEnabled(false);
    for (QPushButton* b : {changeButton_, ignoreButton_, addButton_}) b->setEnabled(false);
    closeButton_->setDefault(true);
    closeButton_->setFocus();
    announcer_->announce(QStringLiteral("The spelling check is complete."));
}

void SpellingDialog::change() {
    const QListWidgetItem* chosen = suggestionList_->currentItem();
    if (word_.isEmpty() || !chosen) return;
    const QString replacement = chosen->text();
    if (!checking_.replace(start_, end_, replacement)) {
        // It did not fit in the entry (the box beeped): the walk goes on past the word.
        from_ = end_;
    } else {
        // The new text may differ in length, so end_ no longer holds: five letters over 27 to 31
        // end at 32. This counts on the box leaving its caret just after the replacement.
        from_ = box_->textCursor().position();
    }
    showNext();
}

void SpellingDialog::ignore() {
    if (word_.isEmpty()) return;
    // Accepted before the search goes on, so later occurrences of the word are passed over too.
    // The text is unchanged, so end_ is still right.
    checking_.ignoreWord(word_);
    from_ = end_;
    showNext();
}

void SpellingDialog::add() {
    if (word_.isEmpty()) return;
    // The speller accepts the word before the list is written, so a StoreError in writing is
    // signalled by wordListFailed and the walk still goes on.
    checking_.addWord(word_);
    from_ = end_;
    showNext();
}

}  // namespace spelling
