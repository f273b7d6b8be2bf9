#pragma once

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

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

protected:
    void highlightBlock(const QString& text) override;

private:
    Speller* speller_ = nullptr;
    QTextCharFormat misspelt_;
};

}  // namespace spelling
