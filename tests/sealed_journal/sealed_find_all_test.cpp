// Find All and Tags over a sealed journal: UTF-8 text, a damaged record left out, and a long line cut
// only between characters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "journal/find_all.h"
#include "journal/journal.h"
#include "store/journal_files.h"
#include "tests/sealed_journal/sealed_journal_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace {

using journal::TextEntry;

bool isCharStart(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

TEST(SealedFindAll, FindsUtf8TextAndTagsAndLeavesADamagedRecordOut) {
    std::string longText;
    while (longText.size() < 3000) longText += "Река течёт ";
    longText += "river";
    while (longText.size() < 6000) longText += " течёт";
    testing_support::TempFolder folder;
    std::string bytes =
        sealed_testing::journalOf({{"Понедельник", "5 марта 1996", "Мы гуляли, river #прогулка", 5},
                                   {"", "", "river too #прогулка", 2},
                                   {"", "", longText, 0},
                                   {"", "", "#Прогулка and #walk", 3}});
    // Record 2 damaged: a byte of its text flipped (its text's bytes are sealed from byte 290 on).
    bytes[sealed_testing::kHeader + sealed_testing::kRecord + 295] ^= 0x20;
    testing_support::writeBytes(folder.file(store::kSealedName), bytes);
    journal::Journal journal;
    ASSERT_TRUE(journal.lock(folder.path()));
    journal.openSealed(sealed_testing::key());

    const auto pattern = journal::FindPattern::compile("*RIVER*");
    ASSERT_TRUE(pattern);
    std::vector<journal::FoundEntry> found;
    journal.findAll({&*pattern, {}}, 1, journal.entryCount(), found);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].number, 1);
    EXPECT_EQ(found[0].day, "Понедельник");
    EXPECT_EQ(found[0].line.substr(found[0].markAt, found[0].markLength), "river");
    EXPECT_EQ(found[1].number, 3);
    EXPECT_TRUE(found[1].cutBefore && found[1].cutAfter);
    EXPECT_EQ(found[1].line.substr(found[1].markAt, found[1].markLength), "river");
    // Cut between characters at both ends.
    const size_t at = longText.find(found[1].line);
    ASSERT_NE(at, std::string::npos);
    EXPECT_TRUE(isCharStart(longText[at]));
    EXPECT_TRUE(isCharStart(longText[at + found[1].line.size()]));

    // Only ASCII letters fold over UTF-8: #Прогулка is a tag of its own.
    EXPECT_EQ(journal.countTags(),
              (std::vector<journal::TagCount>{{"walk", 1}, {"Прогулка", 1}, {"прогулка", 1}}));
    found.clear();
    journal.findAll({nullptr, "прогулка"}, 1, journal.entryCount(), found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].number, 1);
}

}  // namespace
