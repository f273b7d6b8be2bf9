#include "spelling/words.h"

#include <QChar>

namespace spelling {

namespace {

// The length in code units of the character at i when it is part of a word (a letter, a mark or a digit),
// else 0. A character outside the basic plane is two code units.
qsizetype wordCharacterAt(QStringView text, qsizetype i) {
    char32_t c = text.at(i).unicode();
    qsizetype length = 1;
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
        c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
        length = 2;
    }
    return QChar::isLetterOrNumber(c) || QChar::isMark(c) ? length : 0;
}

bool isApostrophe(QChar c) { return c == u'\'' || c == QChar(0x2019); }

}  // namespace

std::vector<WordSpan> wordsIn(QStringView text) {
    std::vector<WordSpan> words;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        qsizetype step = wordCharacterAt(text, i);
        if (step == 0) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < n) {
            step = wordCharacterAt(text, i);
            if (step > 0) {
                i += step;
            } else if (isApostrophe(text.at(i)) && i + 1 < n && wordCharacterAt(text, i + 1) > 0) {
                i += 1;
            } else {
                break;
            }
        }
        words.push_back({start, i - start});
    }
    return words;
}

std::optional<WordSpan> wordAt(QStringView text, qsizetype position) {
    for (const WordSpan& word : wordsIn(text)) {
        if (word.start > position) break;
        if (position <= word.end()) return word;
    }
    return std::nullopt;
}

bool isCheckable(QStringView word) {
    for (QChar c : word)
        if (c.isDigit()) return false;
    return !word.isEmpty();
}

QString checkedForm(QStringView word) {
    QString form = word.toString();
    form.replace(QChar(0x2019), u'\'');
    return form;
}

}  // namespace spelling
