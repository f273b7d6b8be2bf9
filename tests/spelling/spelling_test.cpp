// The spelling checker's parts without a window: the words of a text, the choice of dictionary, the
// dictionary's answers and the person's word list, on small dictionaries of the tests' own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLocale>

#include "spelling/dictionaries.h"
#include "spelling/speller.h"
#include "spelling/word_list.h"
#include "spelling/words.h"
#include "store/store_error.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

// Lists of words in failures as the words, not their bytes.
inline void PrintTo(const QStringList& words, std::ostream* out) {
    *out << '{' << words.join(u'|').toStdString() << '}';
}

namespace {

using spelling::WordSpan;

const QString kDictionaries = QStringLiteral(WENDLE_TEST_DICTIONARIES);

QStringList wordsOf(const QString& text) {
    QStringList words;
    for (const WordSpan& span : spelling::wordsIn(text)) words << text.mid(span.start, span.length);
    return words;
}

TEST(Words, ApostrophesInsideAWordBelongToIt) {
    const struct {
        const char* name;
        QString text;
        QStringList words;
    } cases[] = {
        {"straight", QStringLiteral("It isn't cold."), {"It", "isn't", "cold"}},
        {"curly", QStringLiteral("It isn\u2019t cold."), {"It", "isn\u2019t", "cold"}},
        {"at the start", QStringLiteral("'tis \u2018so\u2019"), {"tis", "so"}},
        {"at the end", QStringLiteral("the dogs' day"), {"the", "dogs", "day"}},
        {"two in a row", QStringLiteral("a''b"), {"a", "b"}},
        {"hyphen and stop", QStringLiteral("well-known.end"), {"well", "known", "end"}},
        {"combining mark", QStringLiteral("nai\u0308ve caf\u00e9"), {"nai\u0308ve", "caf\u00e9"}},
        {"outside the basic plane", QStringLiteral("x\U0001D49Cy z"), {"x\U0001D49Cy", "z"}},
        {"digits", QStringLiteral("the 3rd mp3"), {"the", "3rd", "mp3"}},
        {"nothing", QStringLiteral(" ... - ' "), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(wordsOf(c.text), c.words);
    }
    EXPECT_FALSE(spelling::isCheckable(u"3rd"));
    EXPECT_TRUE(spelling::isCheckable(u"isn't"));
}

TEST(Words, TheWordAtTheCaretIsTheOneItStandsInOrJustAfter) {
    const QString text = QStringLiteral("I wrte it");
    EXPECT_EQ(spelling::wordAt(text, 2), (WordSpan{2, 4}));  // before its first letter
    EXPECT_EQ(spelling::wordAt(text, 4), (WordSpan{2, 4}));
    EXPECT_EQ(spelling::wordAt(text, 6), (WordSpan{2, 4}));  // just after it, as after typing it
    EXPECT_EQ(spelling::wordAt(text, 9), (WordSpan{7, 2}));
    EXPECT_FALSE(spelling::wordAt(QStringLiteral("a  b"), 2).has_value());
}

TEST(Dictionaries, TheLocalesLanguageIsChosen) {
    const auto installed = spelling::installedDictionaries({kDictionaries});
    ASSERT_EQ(installed.size(), 3u);
    // Sorted by the names a person reads.
    EXPECT_EQ(installed[0].name(), QStringLiteral("English (United States)"));
    EXPECT_EQ(installed[1].name(), QStringLiteral("French (France)"));
    EXPECT_EQ(installed[2].name(), QStringLiteral("German (Germany)"));
    const struct {
        QLocale locale;
        const char* code;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "en_US"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "en_US"},
        {QLocale(QLocale::German, QLocale::Austria), "de_DE"},
        {QLocale::c(), "en_US"},
        {QLocale(QLocale::Italian, QLocale::Italy), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        const auto chosen = spelling::dictionaryForLocale(installed, c.locale);
        if (!c.code) {
            EXPECT_FALSE(chosen.has_value());
        } else {
            ASSERT_TRUE(chosen.has_value());
            EXPECT_EQ(installed[*chosen].code, QString::fromLatin1(c.code));
        }
    }
}

TEST(Dictionaries, AFolderWithoutDictionariesOrWithHalfOfOneHasNone) {
    testing_support::TempFolder folder;
    testing_support::writeBytes(folder.file("en_US.aff"), "SET UTF-8\n");
    EXPECT_TRUE(spelling::installedDictionaries({QString::fromStdString(folder.path())}).empty());
    EXPECT_TRUE(spelling::installedDictionaries({QStringLiteral("/nonexistent/hunspell")}).empty());
}

spelling::Dictionary dictionary(const char* code) {
    for (const auto& d : spelling::installedDictionaries({kDictionaries}))
        if (d.code == QLatin1String(code)) return d;
    ADD_FAILURE() << code;
    return {};
}

TEST(Speller, JudgesAndSuggestsInEveryEncoding) {
    spelling::Speller english(dictionary("en_US"));
    ASSERT_TRUE(english.usable());
    for (const char16_t* right : {u"write", u"isn't", u"isn\u2019t", u"I", u"3rd"}) {
        SCOPED_TRACE(QString::fromUtf16(right).toStdString());
        EXPECT_TRUE(english.isCorrect(right));
    }
    EXPECT_FALSE(english.isCorrect(u"wrte"));
    EXPECT_FALSE(english.isCorrect(u"isnt"));
    EXPECT_TRUE(english.suggestions(u"wrte").contains(QStringLiteral("write")));
    english.accept(QStringLiteral("wrte"));
    EXPECT_TRUE(english.isCorrect(u"wrte"));

    // A dictionary in Latin-1: its words and suggestions come and go through its own code page, and a
    // word it cannot hold is not held against it.
    spelling::Speller french(dictionary("fr_FR"));
    ASSERT_TRUE(french.usable());
    EXPECT_TRUE(french.isCorrect(u"caf\u00e9"));
    EXPECT_FALSE(french.isCorrect(u"cafe"));
    EXPECT_TRUE(french.suggestions(u"cafe").contains(QStringLiteral("caf\u00e9")));
    EXPECT_TRUE(french.isCorrect(u"\u0436\u0436"));
}

class WordListTest : public testing::Test {
protected:
    testing_support::TempFolder folder_;
    std::string path_ = folder_.file("words.txt");
};

TEST_F(WordListTest, WordsAreAddedOneALineInAFileOfThePersonsAlone) {
    EXPECT_TRUE(spelling::readWordList(path_).isEmpty());
    spelling::addToWordList(path_, QStringLiteral("Wendle"));
    spelling::addToWordList(path_, QStringLiteral("Zoë"));
    EXPECT_EQ(testing_support::readBytes(path_), "Wendle\nZo\xc3\xab\n");
    struct stat info {};
    ASSERT_EQ(::stat(path_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(spelling::readWordList(path_), (QStringList{"Wendle", "Zoë"}));
}

TEST_F(WordListTest, AWordCutOffBeforeItsLineFeedStaysAWord) {
    testing_support::writeBytes(path_, "alpha\n\nbeta");
    EXPECT_EQ(spelling::readWordList(path_), (QStringList{"alpha", "beta"}));
    spelling::addToWordList(path_, QStringLiteral("gamma"));
    EXPECT_EQ(testing_support::readBytes(path_), "alpha\n\nbeta\ngamma\n");
}

TEST_F(WordListTest, ALinkOrAFolderInItsPlaceIsRefusedAndNamed) {
    const std::string elsewhere = folder_.file("elsewhere.txt");
    testing_support::writeBytes(elsewhere, "secret\n");
    ASSERT_EQ(::symlink(elsewhere.c_str(), path_.c_str()), 0);
    for (int round = 0; round < 2; ++round) {
        try {
            if (round == 0)
                spelling::readWordList(path_);
            else
                spelling::addToWordList(path_, QStringLiteral("word"));
            ADD_FAILURE() << "the link was followed";
        } catch (const store::StoreError& error) {
            EXPECT_EQ(error.file(), path_);
            EXPECT_NE(error.reason().find("symbolic link"), std::string::npos) << error.reason();
        }
    }
    EXPECT_EQ(testing_support::readBytes(elsewhere), "secret\n");
}

}  // namespace
