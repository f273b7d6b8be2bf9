// A sealed journal's UTF-8 text and the window's: every character of any script goes both ways as it is,
// and the line breaks keep their form, a lone LF or CR included, so that showing an entry never changes
// a byte nobody typed.
#include <gtest/gtest.h>

#include <string>

#include "journal_window/sealed_text.h"

namespace {

using namespace journal_window;

TEST(SealedText, GoesToTheWindowAndBackByteForByte) {
    struct Case {
        const char* name;
        std::string stored;
        QString shown;
    } const cases[] = {
        {"any script", "Привет, Καλημέρα, 日本語 🌍", QStringLiteral("Привет, Καλημέρα, 日本語 🌍")},
        {"a line break", "one\r\ntwo", QStringLiteral("one\ntwo")},
        {"a lone LF", "one\ntwo", QStringLiteral("one\u2028two")},
        {"a lone CR", "one\rtwo", QStringLiteral("one\uE00Dtwo")},
        {"all three together", "\r\r\n\n\r", QStringLiteral("\uE00D\n\u2028\uE00D")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(textFromUtf8(c.stored), c.shown);
        EXPECT_EQ(utf8FromText(c.shown), c.stored);
    }
    // The text box's document gives its paragraph breaks as U+2029.
    EXPECT_EQ(utf8FromText(QStringLiteral("one\u2029two")), "one\r\ntwo");
}

TEST(SealedText, CountsCharactersALineBreakTwoAndTakesLineBreaksOnlyFromTyping) {
    EXPECT_EQ(sealedLength(QStringLiteral("😀ж\na")), 5);
    EXPECT_EQ(sealedLength(QStringLiteral("a\u2029b")), 4);
    EXPECT_EQ(lineBreaksForEntry(QStringLiteral("a\r\nb\rc\u2028d\u2029e\nł😀")),
              QStringLiteral("a\nb\nc\nd\ne\nł😀"));
}

}  // namespace
