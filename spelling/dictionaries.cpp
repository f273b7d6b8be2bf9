#include "spelling/dictionaries.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace spelling {

QString Dictionary::name() const {
    const QLocale locale(code);
    if (locale.language() == QLocale::C) return code;
    QString name = QLocale::languageToString(locale.language());
    // A code of a language alone (de) names no country, though QLocale picks one for it.
    if (code.contains(u'_') || code.contains(u'-'))
        name += QStringLiteral(" (%1)").arg(QLocale::territoryToString(locale.territory()));
    return name;
}

std::vector<Dictionary> installedDictionaries(const QStringList& folders) {
    std::vector<Dictionary> found;
    for (const QString& folder : folders) {
        const QDir dir(folder);
        for (const QFileInfo& affix : dir.entryInfoList({QStringLiteral("*.aff")}, QDir::Files, QDir::Name)) {
            const QString code = affix.completeBaseName();
            const QFileInfo words(dir.filePath(code + QStringLiteral(".dic")));
            if (!affix.isReadable() || !words.isFile() || !words.isReadable()) continue;
            if (std::any_of(found.begin(), found.end(), [&](const Dictionary& d) { return d.code == code; }))
                continue;
            found.push_back({code, affix.filePath(), words.filePath()});
        }
    }
    std::sort(found.begin(), found.end(), [](const Dictionary& a, const Dictionary& b) {
        return std::pair(a.name(), a.code) < std::pair(b.name(), b.code);
    });
    return found;
}

std::optional<std::size_t> dictionaryForLocale(const std::vector<Dictionary>& dictionaries,
                                               const QLocale& locale) {
    const bool noLanguage = locale.language() == QLocale::C;
    const QString wanted = noLanguage ? QStringLiteral("en_US") : locale.name();
    const QString language = wanted.section(u'_', 0, 0);
    std::optional<std::size_t> sameLanguage;
    for (std::size_t i = 0; i < dictionaries.size(); ++i) {
        const QString& code = dictionaries[i].code;
        if (code == wanted) return i;
        if (!sameLanguage && (code == language || code.section(u'_', 0, 0) == language)) sameLanguage = i;
    }
    return sameLanguage;
}

}  // namespace spelling
