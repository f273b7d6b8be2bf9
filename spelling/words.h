#pragma once

#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

namespace spelling {

// Where a word lies in a paragraph, in UTF-16 code units of its text.
struct WordSpan {
    qsizetype start = 0;
    qsizetype length = 0;
    qsizetype end() const { return start + length; }
    bool operator==(const WordSpan&) const = default;
};

// The words of a paragraph as the checker sees them: runs of letters (with their combining marks) and
// digits. An apostrophe between two letters belongs to the word, typed straight or curly, so that
// "isn't" is one word and not "isn" and "t"; one at either end does not ('tis checks as tis, the dogs'
// as dogs). Anything else, a hyphen or a full stop too, ends a word.
std::vector<WordSpan> wordsIn(QStringView text);
// The word that holds `position` or ends there (the caret just after a word typed), if any.
std::optional<WordSpan> wordAt(QStringView text, qsizetype position);
// Whether a word is one to check at all: a word with a digit in it (3rd, mp3) is not.
bool isCheckable(QStringView word);
// A word in the form the dictionaries spell it: the curly apostrophe as the straight one.
QString checkedForm(QStringView word);

}  // namespace spelling
