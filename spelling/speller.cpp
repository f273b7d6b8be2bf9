#include "spelling/speller.h"

#include <QFile>
#include <hunspell/hunspell.hxx>
#include <mutex>

#include "spelling/words.h"

namespace spelling {

namespace {

// Hunspell names its encodings as the dictionaries' SET lines spell them (ISO8859-1); Qt wants a dash.
QString encodingName(const std::string& set) {
    QString name = QString::fromStdString(set).trimmed();
    if (name.startsWith(QStringLiteral("ISO8859"), Qt::CaseInsensitive)) name.insert(3, u'-');
    return name;
}

// Hunspell keeps one table for all its spellers, counted up as each is made and down as each goes,
// without a lock: spellers are made on a loading thread while others may go on the window's, so their
// making and their end take turns here.
std::mutex& lifetimes() {
    static std::mutex lock;
    return lock;
}

}  // namespace

Speller::Speller(const Dictionary& dictionary) : dictionary_(dictionary) {
    {
        const std::lock_guard turn(lifetimes());
        hunspell_ = std::make_unique<Hunspell>(QFile::encodeName(dictionary.affixPath).constData(),
                                               QFile::encodeName(dictionary.wordsPath).constData());
    }
    const QString encoding = encodingName(hunspell_->get_dict_encoding());
    utf8_ = encoding.compare(QStringLiteral("UTF-8"), Qt::CaseInsensitive) == 0;
    if (utf8_) {
        usable_ = true;
        return;
    }
    encoder_ = QStringEncoder(encoding.toLatin1().constData());
    decoder_ = QStringDecoder(encoding.toLatin1().constData());
    usable_ = encoder_.isValid() && decoder_.isValid();
}

Speller::~Speller() {
    const std::lock_guard turn(lifetimes());
    hunspell_.reset();
}

bool Speller::encode(const QString& word, std::string& bytes) {
    if (utf8_) {
        bytes = word.toStdString();
        return true;
    }
    const QByteArray encoded = encoder_.encode(word);
    // A letter the dictionary's code page has no place for: that dictionary cannot judge the word.
    if (encoder_.hasError()) {
        encoder_.resetState();
        return false;
    }
    bytes = encoded.toStdString();
    return true;
}

bool Speller::ask(const QString& word) {
    std::string bytes;
    if (!encode(word, bytes)) return true;
    return hunspell_->spell(bytes);
}

bool Speller::isCorrect(QStringView word) {
    if (!usable_ || !isCheckable(word)) return true;
    // A paragraph of a thousand words is checked again at every key typed into it: the answer is looked
    // up through a string over the paragraph's own characters, and a copy made only for a word new to
    // the speller.
    const bool curly = word.contains(QChar(0x2019));
    const QString form = curly ? checkedForm(word) : QString::fromRawData(word.data(), word.size());
    if (const auto known = answers_.constFind(form); known != answers_.cend()) return *known;
    const QString owned = curly ? form : word.toString();
    const bool correct = accepted_.contains(owned) || ask(owned);
    answers_.insert(owned, correct);
    return correct;
}

QStringList Speller::suggestions(QStringView word, int most) {
    QStringList found;
    std::string bytes;
    if (!usable_ || !encode(checkedForm(word), bytes)) return found;
    for (const std::string& suggestion : hunspell_->suggest(bytes)) {
        if (found.size() >= most) break;
        found << (utf8_ ? QString::fromStdString(suggestion)
                        : decoder_.decode(QByteArrayView(suggestion.data(), qsizetype(suggestion.size()))));
    }
    return found;
}

void Speller::accept(const QString& word) {
    const QString form = checkedForm(word);
    accepted_.insert(form);
    answers_.insert(form, true);
}

}  // namespace spelling
