#include "spelling/highlighter.h"

#include <QTextBlockUserData>

#include "spelling/speller.h"
#include "spelling/words.h"

namespace spelling {

namespace {

// What a paragraph was last marked for: its text and its misspelt words (those left unmarked while typed
// among them), under the speller's answers of that time.
struct ParagraphMarks : QTextBlockUserData {
    QString text;
    std::vector<WordSpan> misspelt;
    quint64 generation = 0;
};

bool holds(const std::vector<WordSpan>& spans, std::size_t& next, WordSpan word) {
    while (next < spans.size() && spans[next].start < word.start) ++next;
    return next < spans.size() && spans[next] == word;
}

}  // namespace

Highlighter::Highlighter(QTextDocument* document) : QSyntaxHighlighter(document) {
    misspelt_.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    misspelt_.setUnderlineColor(Qt::red);
}

void Highlighter::setSpeller(Speller* speller) {
    speller_ = speller;
    // Every paragraph's answers are asked again: the speller, or the words it takes, changed.
    ++generation_;
    rehighlight();
}

void Highlighter::highlightBlock(const QString& text) {
    const int block = currentBlock().blockNumber();
    if (unmarkedBlock_ == block) unmarkedBlock_.reset();
    if (!speller_) return;
    std::optional<Caret> typing = typingAt_ ? typingAt_() : std::nullopt;
    if (typing && typing->block != block) typing.reset();

    // A key changes a paragraph in one place: the words before the change and after it keep the answers
    // they had, and only the words it touched are asked again. A word is taken as it was only where two
    // characters on each side of it are unchanged too, since an apostrophe beside it joins it to the
    // next word or not by the character beyond.
    auto* before = static_cast<ParagraphMarks*>(currentBlockUserData());
    const bool known = before && before->generation == generation_;
    qsizetype same = 0, sameEnd = 0;
    if (known) {
        const QString& old = before->text;
        const qsizetype most = std::min(old.size(), text.size());
        while (same < most && old.at(same) == text.at(same)) ++same;
        while (sameEnd < most - same &&
               old.at(old.size() - 1 - sameEnd) == text.at(text.size() - 1 - sameEnd))
            ++sameEnd;
    }
    const qsizetype shift = known ? text.size() - before->text.size() : 0;
    auto marks = std::make_unique<ParagraphMarks>();
    marks->text = text;
    marks->generation = generation_;
    std::size_t inPrefix = 0, inSuffix = 0;
    for (const WordSpan& word : wordsIn(text)) {
        bool wrong;
        if (known && word.end() + 1 < same) {
            wrong = holds(before->misspelt, inPrefix, word);
        } else if (known && word.start - 1 > text.size() - sameEnd) {
            wrong = holds(before->misspelt, inSuffix, {word.start - shift, word.length});
        } else {
            wrong = !speller_->isCorrect(QStringView(text).sliced(word.start, word.length));
        }
        if (!wrong) continue;
        marks->misspelt.push_back(word);
        if (typing && word.end() == typing->position) {
            unmarkedBlock_ = block;
            continue;
        }
        setFormat(int(word.start), int(word.length), misspelt_);
    }
    setCurrentBlockUserData(marks.release());
}

}  // namespace spelling
