// What the Search command makes of a typed text for a sealed journal: every character kept, the message's
// text upper-cased one character to one, and the pattern compiled as UTF-8.
#include <gtest/gtest.h>

#include "journal_window/search_text.h"

namespace {

TEST(SealedSearchText, KeepsEveryCharacterAndUpperCasesEachAlone) {
    struct Case {
        const char* typed;
        const char* shown;
    };
    for (const Case& c :
         {Case{"straße", "STRAßE"}, Case{"istanbul ı", "ISTANBUL I"}, Case{" река ", " РЕКА "},
          Case{"λόγος 🍓", "ΛΌΓΟΣ 🍓"}, Case{"plumTwist", "PLUMTWIST"}}) {
        SCOPED_TRACE(c.typed);
        const journal_window::SearchText search = journal_window::textSearchFrom(QString::fromUtf8(c.typed));
        EXPECT_EQ(search.shown, QString::fromUtf8(c.shown));
        EXPECT_EQ(search.pattern, std::string("*") + c.typed + "*");
        EXPECT_TRUE(journal_window::SearchPattern::compile(search));
        EXPECT_EQ(journal_window::notFoundText(search),
                  QStringLiteral("Text : ") + QString::fromUtf8(c.shown) + QStringLiteral(" not found!"));
    }
    EXPECT_FALSE(
        journal_window::SearchPattern::compile(journal_window::textSearchFrom(QStringLiteral("[ж"))));
}

}  // namespace
