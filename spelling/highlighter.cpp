#include "spelling/highlighter.h"

#include "spelling/speller.h"
#include "spelling/words.h"

namespace spelling {

Highlighter::Highlighter(QTextDocument* document) : QSyntaxHighlighter(document) {
    misspelt_.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    misspelt_.setUnderlineColor(Qt::red);
}

void Highlighter::setSpeller(Speller* speller) {
    speller_ = speller;
    rehighlight();
}

void Highlighter::highlightBlock(const QString& text) {
    if (!speller_) return;
    for (const WordSpan& word : wordsIn(text)) {
        if (!speller_->isCorrect(QStringView(text).sliced(word.start, word.length)))
            setFormat(int(word.start), int(word.length), misspelt_);
    }
}

}  // namespace spelling
