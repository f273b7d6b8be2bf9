// The day index and the tally over the sealed journal, whose stamps and texts are UTF-8: a stamp in a
// language the window writes is read as in the plain journal, characters are counted as code points, and
// a record that does not open is an entry with no day and no text.
#include <gtest/gtest.h>

#include "journal/day_index.h"
#include "journal/journal.h"
#include "store/journal_files.h"
#include "tests/sealed_journal/sealed_journal_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace {

using journal::dayNumberOf;
using journal::kNoDay;
using journal::TextEntry;

TEST(SealedDayIndex, ReadsUtf8StampsAndKeepsADamagedRecordUndated) {
    testing_support::TempFolder folder;
    std::string bytes = sealed_testing::journalOf({
        {"Montag", "März 04, 1996", "Schöne Grüße\r\naus Köln", 4},
        {"Tuesday", "March 05, 1996", "lost to damage", 5},
        {"Понедельник", "5 марта 1996", "Мы гуляли 🌞", 3},
    });
    // A byte of record 2's text changed: it no longer opens.
    bytes[sealed_testing::kHeader + sealed_testing::kRecord + 295] ^= 0x20;
    testing_support::writeBytes(folder.file(store::kSealedName), bytes);
    journal::Journal journal;
    ASSERT_TRUE(journal.lock(folder.path()));
    journal.openSealed(sealed_testing::key());

    const journal::JournalTally tally = journal.tally();
    EXPECT_EQ(tally.entries, 3);
    EXPECT_EQ(tally.words, 4 + 3);
    EXPECT_EQ(tally.characters, 21 + 11);
    const journal::DayIndex& index = journal.dayIndex();
    EXPECT_EQ(index.dayOf(1), dayNumberOf(1996, 3, 4));
    EXPECT_EQ(index.ratingOf(1), 4);
    EXPECT_EQ(index.dayOf(2), kNoDay) << "damaged";
    EXPECT_EQ(index.ratingOf(2), 0);
    EXPECT_EQ(index.dayOf(3), kNoDay) << "a stamp the window never writes";

    journal.storeText(3, {"Mittwoch", "März 06, 1996", "Heute", 2});
    EXPECT_EQ(journal.dayIndex().dayOf(3), dayNumberOf(1996, 3, 6));
    EXPECT_EQ(journal.appendText({"Donnerstag", "März 07, 1996", "", 1}), 4);
    EXPECT_EQ(journal.dayIndex().dayOf(4), dayNumberOf(1996, 3, 7));
    EXPECT_EQ(journal.dayIndex().ratingOf(4), 1);
}

}  // namespace
