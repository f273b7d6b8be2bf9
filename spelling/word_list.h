#pragma once

#include <QString>
#include <QStringList>
#include <string>

namespace spelling {

// The person's word list: a plain file in the journal's folder (store::kWordListName), the person's alone
// (created 0600 and opened through the store's checked open, so never through a link or into a pipe),
// one word a line in UTF-8, each line ended by a line feed. A word is added by writing it at the end and
// flushing, so that a cut write loses at most the word being added; a last line left without its line
// feed is still read as a word, and the next word added starts a line of its own.
//
// Both throw store::StoreError naming the file and the reason.
QStringList readWordList(const std::string& path);
void addToWordList(const std::string& path, const QString& word);

}  // namespace spelling
