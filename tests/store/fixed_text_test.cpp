#include "store/fixed_text.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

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

// The plain definition, one byte at a time, that the word-at-a-time trim must agree with.
std::string_view trimmedByBytes(std::string_view text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Fields of every length a word pass can split badly (all spaces, none, spaces in front only), and a single
// other byte at each place near the words' edges, among them a NUL and 0xA0 (the no-break space of the
// code page), which are not spaces. The result must be the same bytes at the same place, not only equal.
TEST(FixedText, TrimsAWordAtATimeAsByBytes) {
    std::vector<std::string> fields;
    for (const size_t width : {0, 1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 40, 63, 64, 65, 100, 6000}) {
        fields.push_back(std::string(width, ' '));
        fields.push_back(std::string(width, 'x'));
        for (const size_t spaces : {size_t{1}, size_t{8}, width / 2, width - 1}) {
            if (spaces >= width) continue;
            fields.push_back(std::string(spaces, ' ') + std::string(width - spaces, 'x'));
            fields.push_back(std::string(width - spaces, 'x') + std::string(spaces, ' '));
        }
        for (size_t at = 0; at < width; ++at) {
            const bool nearEdge = at % 8 <= 1 || at % 8 >= 6 || at < 40 || width - at < 40;
            if (!nearEdge) continue;
            for (const char other : {'.', '\0', '\xA0', '\t'}) {
                std::string field(width, ' ');
                field[at] = other;
                fields.push_back(field);
                // The same byte with text on both sides of it, spaces between.
                field.front() = field.front() == ' ' ? 'a' : field.front();
                fields.push_back(field);
                field.back() = field.back() == ' ' ? 'z' : field.back();
                fields.push_back(field);
            }
        }
    }
    for (const std::string& field : fields) {
        // Also from an odd address, as a field lies in a record.
        const std::string shifted = "#" + field;
        for (const std::string_view text : {std::string_view(field), std::string_view(shifted).substr(1)}) {
            const std::string_view expected = trimmedByBytes(text);
            const std::string_view got = store::trimSpaces(text);
            ASSERT_EQ(got.size(), expected.size()) << "field of " << text.size() << " bytes";
            if (!expected.empty()) {
                ASSERT_EQ(got.data(), expected.data()) << "field of " << text.size() << " bytes";
            }
        }
    }
}

}  // namespace
