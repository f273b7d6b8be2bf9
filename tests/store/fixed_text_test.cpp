#include "store/fixed_text.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

TEST(FixedText, PutsTextLeftJustifiedFilledOrCut) {
    struct Case {
        const char* text;
        const char* field;
    } cases[] = {
        {"Tuesday", "Tuesday   "},         {"", "          "},       {"exactly10!", "exactly10!"},
        {"longer than ten", "longer tha"}, {"ends  ", "ends      "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::array<char, 10> field;
        field.fill('x');
        store::putFixedText(field, c.text);
        EXPECT_EQ(std::string(field.data(), field.size()), c.field);
    }
}

TEST(FixedText, TrimsOnlyTheSpaceCharacter) {
    EXPECT_EQ(store::trimSpaces("   rain  "), "rain");
    EXPECT_EQ(store::trimSpaces("      "), "");
    EXPECT_EQ(store::trimSpaces("\train\r\n"), "\train\r\n");
    EXPECT_EQ(store::trimSpaces(" a b "), "a b");
}

}  // namespace
