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
    const int block = currentBlock().blockNumber();
    if (unmarkedBlock_ == block) unmarkedBlock_.reset();
    if (!speller_) return;
    std::optional<Caret> typing = typingAt_ ? typingAt_() : std::nullopt;
    if (typing && typing->block != block) typing.reset();
    for (const WordSpan& word : wordsIn(text)) {
        if (typing && word.end() == typing->position) {
            unmarkedBlock_ = block;
            continue;
        }
        if (!speller_->isCorrect(QStringView(text).sliced(word.start, word.length)))
            setFormat(int(word.start), int(word.length), misspelt_);
    }
}

}  // namespace spelling
