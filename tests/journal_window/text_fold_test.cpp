// The store's fold, which the window's text box and --decrypt --fold both make, held to Qt's own Unicode
// data for every character: the canonical composition against QString::normalized, and the fold of each
// character against the fold the window made with Qt's QChar alone before the fold moved down to the
// store (kept here as the reference), so that a table generated from another Unicode version shows.
#include <gtest/gtest.h>

#include <QChar>
#include <QList>
#include <QString>
#include <string>

#include "journal_window/record_text.h"
#include "store/code_page.h"
#include "store/text_fold.h"

namespace {

bool holds(char32_t ch) { return ch <= 0xFFFF && store::codePageHolds(static_cast<char16_t>(ch)); }

// The window's fold as it was made with Qt alone.
char32_t plainLetterOf(char32_t ch) {
    switch (ch) {
        case U'\u0141': return U'L';
        case U'\u0142': return U'l';
        case U'\u0110': return U'D';
        case U'\u0111': return U'd';
        case U'\u0126': return U'H';
        case U'\u0127': return U'h';
        case U'\u0166': return U'T';
        case U'\u0167': return U't';
        case U'\u0131': return U'i';
        case U'\u0180': return U'b';
        case U'\u0197': return U'I';
        case U'\u01B5': return U'Z';
        case U'\u01B6': return U'z';
        default: return 0;
    }
}

QString qtFolded(char32_t ch) {
    if (holds(ch)) return QString::fromUcs4(&ch, 1);
    if (QChar::isMark(ch)) return {};
    if (const char32_t plain = plainLetterOf(ch)) return QString(QChar(static_cast<char16_t>(plain)));
    QString kept;
    for (char32_t part : QChar::decomposition(ch).toUcs4()) {
        if (QChar::isMark(part)) continue;
        if (!holds(part)) return QStringLiteral("?");
        kept += QChar(static_cast<char16_t>(part));
    }
    return kept.isEmpty() ? QStringLiteral("?") : kept;
}

QString storeFolded(char32_t ch) {
    if (holds(ch)) return QString::fromUcs4(&ch, 1);
    std::u32string out;
    store::appendFolded(ch, out);
    return QString::fromUcs4(out.data(), static_cast<qsizetype>(out.size()));
}

QString composed(const std::u32string& text) {
    const std::u32string out = store::composedText(text);
    return QString::fromUcs4(out.data(), static_cast<qsizetype>(out.size()));
}

bool isCharacter(char32_t ch) { return ch < 0xD800 || (ch > 0xDFFF && ch <= 0x10FFFF); }

TEST(TextFold, EveryCharacterFoldsAsQtFoldsIt) {
    int differ = 0;
    for (char32_t ch = 0; ch <= 0x10FFFF; ++ch) {
        if (!isCharacter(ch)) continue;
        if (storeFolded(ch) != qtFolded(ch) && ++differ <= 10)
            ADD_FAILURE() << "U+" << std::hex << static_cast<uint32_t>(ch) << ": the store gives \""
                          << storeFolded(ch).toStdString() << "\", Qt \"" << qtFolded(ch).toStdString()
                          << "\"";
    }
    EXPECT_EQ(differ, 0);
}

TEST(TextFold, EveryCharacterAloneAndEveryMarkAfterALetterComposeAsQtComposesThem) {
    int differ = 0;
    const auto same = [&](const std::u32string& text) {
        const QString qt = QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size()))
                               .normalized(QString::NormalizationForm_C);
        if (composed(text) == qt) return;
        if (++differ <= 10) {
            std::string codes;
            for (char32_t ch : text) codes += " U+" + QString::number(ch, 16).toStdString();
            ADD_FAILURE() << "composing" << codes << " differs from Qt";
        }
    };
    std::u32string marks;
    for (char32_t ch = 0; ch <= 0x10FFFF; ++ch) {
        if (!isCharacter(ch)) continue;
        same(std::u32string(1, ch));
        if (QChar::combiningClass(ch) != 0) marks += ch;
    }
    // Bases of several scripts, a Hangul lead and vowel, and a base that is itself composed.
    for (char32_t base :
         std::u32string(U"aeiouAEOUcnszgkwyCNSZ\u03B1\u03B9\u03C9\u0391\u0433\u0438\u0415\u05D0"
                        U"\u0627\u0915\u1100\u1161\u00E9\u01B0\u0229\u1E00")) {
        for (char32_t mark : marks) {
            same({base, mark});
            same({base, U'\u0327', mark});  // a cedilla before it, which may block or be put first
            same({base, mark, U'\u0301'});
        }
    }
    // Hangul put together from its parts, and taken apart and put together again.
    same(U"\u1100\u1161\u11A8\u1112\u1175");
    same(U"\uAC00\u11A8\uD7A3");
    EXPECT_EQ(differ, 0);
}

// What the text box makes of a paste, in words a person reads.
TEST(TextFold, ThePasteOfTheWindowKeepsWhatTheCodePageHasOfEachLetter) {
    struct Case {
        const char16_t* typed;
        const char16_t* kept;
    } const cases[] = {
        {u"Łódź", u"L\u00F3dz"},
        {u"e\u0301t\u00E9", u"\u00E9t\u00E9"},
        {u"Ș\u0103", u"Sa"},
        {u"ﬁn ①", u"fin 1"},
        {u"Жар 🔥", u"??? ?"},
        {u"\u0301a", u"a"},
        {u"a\r\nb\rc\u2028d", u"a\nb\nc\nd"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(journal_window::textForEntry(QString::fromUtf16(c.typed)), QString::fromUtf16(c.kept))
            << QString::fromUtf16(c.typed).toStdString();
    }
}

}  // namespace
