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

}  // namespace
