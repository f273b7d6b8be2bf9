#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace spelling {

// Where Debian's hunspell-* packages put their dictionaries.
inline constexpr char kDictionaryFolder[] = "/usr/share/hunspell";

// One installed dictionary: its language code (en_US, de_DE) and its two files.
struct Dictionary {
    QString code;
    QString affixPath;
    QString wordsPath;
    // The language in English words, the same whatever the locale: "English (United States)".
    QString name() const;
};

// The dictionaries in the folders, each language once (the first folder that has it wins), sorted by
// name. A dictionary counts only where both its .aff and its .dic file can be read.
std::vector<Dictionary> installedDictionaries(const QStringList& folders);
// The dictionary of the locale's language: the locale's own (en_GB for en_GB), else one of the same
// language (en_US where only that is installed), else none. The C locale, which names no language, takes
// American English, the language of the program's own words.
std::optional<std::size_t> dictionaryForLocale(const std::vector<Dictionary>& dictionaries,
                                               const QLocale& locale);

}  // namespace spelling
