#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringConverter>
#include <QStringList>
#include <QStringView>
#include <memory>

#include "spelling/dictionaries.h"

class Hunspell;

namespace spelling {

// One dictionary loaded, with the words the person added or ignored on top of it. Each word's answer is
// kept, so that the paragraph checked again at every key asks the dictionary only of the word typed.
class Speller {
public:
    explicit Speller(const Dictionary& dictionary);
    ~Speller();
    Speller(const Speller&) = delete;
    Speller& operator=(const Speller&) = delete;

    const Dictionary& dictionary() const { return dictionary_; }
    // False where the dictionary's files are in an encoding this build cannot convert to.
    bool usable() const { return usable_; }

    bool isCorrect(QStringView word);
    // The dictionary's suggestions for a word, best first, at most `most`.
    QStringList suggestions(QStringView word, int most = 8);
    // A word taken as spelt right from now on: one of the personal word list, or one ignored.
    void accept(const QString& word);

private:
    bool ask(const QString& word);
    bool encode(const QString& word, std::string& bytes);

    Dictionary dictionary_;
    std::unique_ptr<Hunspell> hunspell_;
    bool usable_ = false;
    bool utf8_ = true;
    QStringEncoder encoder_;
    QStringDecoder decoder_;
    QSet<QString> accepted_;
    QHash<QString, bool> answers_;
};

}  // namespace spelling
