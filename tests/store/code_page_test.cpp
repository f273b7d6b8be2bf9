#include "store/code_page.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

// The fast upper case against the byte table, for every byte, in words of ASCII only and in words with a
// byte beyond it, at every place in a word and in the bytes after the last whole word.
TEST(UpperCaseInto, AgreesWithTheByteTable) {
    std::string every;
    for (int b = 0; b < 256; ++b) every += static_cast<char>(b);
    const std::string text = every + "abcdefgh" + every + "xyz";
    for (size_t from = 0; from < 8; ++from) {
        SCOPED_TRACE(from);
        const std::string_view part = std::string_view(text).substr(from);
        std::string upper(part.size(), '\0');
        store::upperCaseInto(part, upper.data());
        std::string byByte;
        for (char c : part) byByte += static_cast<char>(store::upperCaseByte(static_cast<unsigned char>(c)));
        EXPECT_EQ(upper, byByte);
    }
}

// The one encoder of typed text, in both of its ways with line breaks: a record's text field, and a
// password or search text, which takes every character as it is.
TEST(EncodeCodePage, WritesEachCharacterAsItsUseWants) {
    using store::LineBreaks;
    struct Case {
        std::u16string_view text;
        std::string_view asTyped;
        std::string_view record;
    };
    const Case cases[] = {
        {u"a\nb", "a\nb", "a\r\nb"},
        {u"a\u2029b", "a?b", "a\r\nb"},
        {u"a\u2028b\uE00Dc", "a?b?c", "a\nb\rc"},
        {u"\r\n", "\r\n", "\r\r\n"},
        // The five bytes the code page leaves undefined come back from their C1 controls.
        {u"\u0081\u008D\u008F\u0090\u009D", "\x81\x8D\x8F\x90\x9D", "\x81\x8D\x8F\x90\x9D"},
        {u"\u20AC\u0178\u00FF", "\x80\x9F\xFF", "\x80\x9F\xFF"},
        // A pair is one character, so one "?"; a lone half of one is a character the code page lacks.
        {u"a\U0001F600z", "a?z", "a?z"},
        {u"a\xD83Dz\xDE00", "a?z?", "a?z?"},
        {u"\xDE00\xD83D", "??", "??"},
        {u"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(store::encodeCodePage(c.text), c.asTyped) << c.record;
        EXPECT_EQ(store::encodeCodePage(c.text, LineBreaks::Record), c.record) << c.record;
    }
}

// A "?" typed is held; the "?" that stands for a character the code page lacks is not, which is what
// the search needs to keep the two apart.
TEST(CodePageCharAt, TellsATypedQuestionMarkFromAMissingCharacter) {
    const std::u16string_view text = u"?\u4E2D\U0001F600\u0152";
    struct Expected {
        unsigned char units;
        bool held;
        char byte;
    };
    const Expected expected[] = {{1, true, '?'}, {1, false, '?'}, {2, false, '?'}, {1, true, '\x8C'}};
    size_t at = 0;
    for (const Expected& e : expected) {
        ASSERT_LT(at, text.size());
        const store::CodePageChar c = store::codePageCharAt(text, at);
        EXPECT_EQ(c.units, e.units) << at;
        EXPECT_EQ(c.held, e.held) << at;
        EXPECT_EQ(c.length, 1) << at;
        EXPECT_EQ(c.bytes[0], e.byte) << at;
        at += c.units;
    }
    EXPECT_EQ(at, text.size());
}

}  // namespace
