#pragma once

#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <functional>
#include <optional>

namespace spelling {

class Speller;

// Draws a wavy red line under each misspelt word. The toolkit runs it on the paragraphs a change touched
// (and on every paragraph of a text set whole), so that a key checks only its own paragraph, and the
// marks are formats of the layout only: they change neither the text, nor its undo history, nor its
// change signal.
class Highlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    explicit Highlighter(QTextDocument* document);

    // The speller to mark by; none marks nothing. The whole text is marked again.
    void setSpeller(Speller* speller);

    // Where a word is being typed: the paragraph (its number) and the caret's place in it. The word that
    // ends at the caret there is not marked while it is typed, so that a word is not underlined letter
    // by letter before it is finished. Asked as each paragraph is marked; none where nothing is typed.
    struct Caret {
        int block = 0;
        int position = 0;
    };
    using TypingAt = std::function<std::optional<Caret>()>;
    void setTypingAt(TypingAt typingAt) { typingAt_ = std::move(typingAt); }
    // The paragraph whose word at the caret was left unmarked, if any; marking it again (once the word is
    // finished) forgets it.
    std::optional<int> unmarkedBlock() const { return unmarkedBlock_; }

protected:
    void highlightBlock(const QString& text) override;

private:
    Speller* speller_ = nullptr;
    TypingAt typingAt_;
    std::optional<int> unmarkedBlock_;
    // Counts the changes of the speller's answers, so that a paragraph's kept answers are used only
    // while they hold.
    quint64 generation_ = 1;
    QTextCharFormat misspelt_;
};

}  // namespace spelling
