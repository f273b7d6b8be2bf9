// The sealed journal behind the journal room: entries of any script stored, added, read, deleted and
// walked over, every write sealed afresh, a damaged record told by its number, and no word of any entry
// in any file of the folder after any command.
#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "journal/journal.h"
#include "journal/sealed_records.h"
#include "matcher/text_wildcard.h"
#include "store/code_page.h"
#include "store/journal_files.h"
#include "store/store_error.h"
#include "tests/sealed_journal/sealed_journal_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace {

using journal::TextEntry;
using sealed_testing::journalOf;
using sealed_testing::kHeader;
using sealed_testing::kRecord;
using testing_support::readBytes;
using testing_support::TempFolder;
using testing_support::writeBytes;

const TextEntry kCyrillic{"Понедельник", "5 марта 1996", "Мы гуляли вдоль реки до самого вечера, river", 5};
const TextEntry kGreek{"Τρίτη", "6 Μαρτίου 1996", "Η θάλασσα ήταν ήσυχη σήμερα το πρωί", 3};
const TextEntry kEmoji{"Sunday 🌞", "March 10, 1996", "Picnic 🧺🍓 beside the 🏞️ waterfall", 4};

// Every file of the folder, bytes and all, holds no word of the entries in the clear.
void expectNothingInTheClear(const TempFolder& folder, const std::vector<TextEntry>& entries) {
    for (const auto& file : std::filesystem::directory_iterator(folder.path())) {
        const std::string bytes = readBytes(file.path().string());
        for (const std::string& word : sealed_testing::wordsOf(entries))
            EXPECT_EQ(bytes.find(word), std::string::npos)
                << "\"" << word << "\" in " << file.path().filename();
    }
}

class SealedJournal : public testing::Test {
protected:
    void SetUp() override { writeBytes(folder_.file(store::kSealedName), journalOf({})); }
    void open(journal::Journal& journal) {
        ASSERT_TRUE(journal.lock(folder_.path()));
        journal.openSealed(sealed_testing::key());
    }
    std::string file() const { return readBytes(folder_.file(store::kSealedName)); }
    std::string record(int32_t n) const { return file().substr(kHeader + (n - 1) * kRecord, kRecord); }
    void damage(size_t at) {
        std::string bytes = file();
        bytes[at] = static_cast<char>(bytes[at] ^ 0x20);
        writeBytes(folder_.file(store::kSealedName), bytes);
    }

    TempFolder folder_;
};

TEST_F(SealedJournal, KeepsEveryScriptThroughAddStoreAndTheNextStart) {
    const TextEntry later{"Среда", "7 марта 1996",
                          "Дождь весь день 🌧️, καλή νύχτα", 2};
    {
        journal::Journal journal;
        open(journal);
        EXPECT_TRUE(journal.holdsText());
        EXPECT_EQ(journal.entryCount(), 1);  // the empty journal still has an entry 1, empty
        TextEntry first;
        EXPECT_TRUE(journal.readText(1, first));
        EXPECT_EQ(first, TextEntry{});
        // Added after the empty entry 1, which the file does not hold yet: it is sealed too, and reads as
        // the empty entry, not as a hole.
        EXPECT_EQ(journal.appendText(kGreek), 2);
        EXPECT_TRUE(journal.readText(1, first));
        EXPECT_EQ(first, TextEntry{});
        journal.storeText(1, kCyrillic);
        EXPECT_EQ(journal.appendText(kEmoji), 3);
        expectNothingInTheClear(folder_, {kCyrillic, kGreek, kEmoji});
        journal.storeText(2, later);
        expectNothingInTheClear(folder_, {kCyrillic, kGreek, kEmoji, later});
    }
    EXPECT_EQ(file().size(), kHeader + 3 * kRecord);
    journal::Journal again;
    open(again);
    ASSERT_EQ(again.entryCount(), 3);
    const std::vector<TextEntry> expected{kCyrillic, later, kEmoji};
    for (int32_t n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        TextEntry read;
        EXPECT_TRUE(again.readText(n, read));
        EXPECT_EQ(read, expected[n - 1]);
    }
}

// Storing what the record holds writes nothing; storing anything else seals it with a fresh nonce, so
// the same entry stored twice never gives the same bytes.
TEST_F(SealedJournal, SealsEveryWriteAfresh) {
    journal::Journal journal;
    open(journal);
    journal.storeText(1, kGreek);
    const std::string first = record(1);
    journal.storeText(1, kGreek);
    EXPECT_EQ(record(1), first);
    journal.storeText(1, kEmoji);
    journal.storeText(1, kGreek);
    EXPECT_NE(record(1), first);
    EXPECT_NE(record(1).substr(0, 24), first.substr(0, 24)) << "a nonce used twice";
    TextEntry read;
    EXPECT_TRUE(journal.readText(1, read));
    EXPECT_EQ(read, kGreek);
}

// The entry last read or stored is kept to tell an unchanged store without opening the record: a record
// changed since by another path (the walk's write-back, a deletion's copy) is seen to differ, and the
// entry stored is written, not taken as what the record holds.
TEST_F(SealedJournal, StoringTheEntryShownIsNotFooledByAChangeMadeElsewhere) {
    writeBytes(folder_.file(store::kSealedName),
               journalOf({kCyrillic, {"", "", "unrated", 0}, {"", "", "also unrated", 0}}));
    journal::Journal journal;
    open(journal);
    TextEntry shown;
    ASSERT_TRUE(journal.readText(2, shown));
    const std::string before = record(2);
    journal.storeText(2, shown);
    EXPECT_EQ(record(2), before) << "an unchanged entry sealed again";

    journal.walkShown(0);  // carries entry 1's rating into entry 2
    TextEntry walked;
    ASSERT_TRUE(journal.readText(2, walked));
    ASSERT_EQ(walked.rating, 5);
    journal.storeText(2, shown);
    ASSERT_TRUE(journal.readText(2, walked));
    EXPECT_EQ(walked, shown);

    // Entry 2 deleted: the kept entry was record 2's, which now holds entry 3.
    ASSERT_TRUE(journal.readText(2, shown));
    journal.remove(2);
    journal.storeText(2, shown);
    TextEntry moved;
    ASSERT_TRUE(journal.readText(2, moved));
    EXPECT_EQ(moved, shown);
}

// The deletion copies the header and the other records byte for byte, without opening them; they open
// where they land. The last entry deleted leaves the header and the empty entry 1.
TEST_F(SealedJournal, DeletesByCopyingTheHeaderAndTheOtherRecords) {
    writeBytes(folder_.file(store::kSealedName), journalOf({kCyrillic, kGreek, kEmoji}));
    const std::string before = file();
    journal::Journal journal;
    open(journal);
    journal.remove(2);
    EXPECT_EQ(journal.entryCount(), 2);
    EXPECT_EQ(file(), before.substr(0, kHeader + kRecord) + before.substr(kHeader + 2 * kRecord));
    TextEntry read;
    EXPECT_TRUE(journal.readText(2, read));
    EXPECT_EQ(read, kEmoji);
    expectNothingInTheClear(folder_, {kCyrillic, kGreek, kEmoji});
    journal.remove(1);
    journal.remove(1);
    EXPECT_EQ(journal.entryCount(), 1);
    EXPECT_EQ(file(), before.substr(0, kHeader));
    EXPECT_TRUE(journal.readText(1, read));
    EXPECT_EQ(read, TextEntry{});
}

// A record that does not open is told by its number, as a read and as a pass's view, and no pass writes
// over it; the records around it read as before. A byte of the fill after the text changes nothing that
// is read: the record opens as it was.
TEST_F(SealedJournal, TellsADamagedRecordByItsNumberAndReadsTheOthers) {
    struct Case {
        const char* name;
        size_t at;  // the byte of record 2 changed
        bool damaged;
    };
    const size_t textEnd = 290 + kGreek.text.size();
    for (const Case& c :
         {Case{"a byte of the first nonce", 3, true}, Case{"a byte of the fields", 100, true},
          Case{"a byte of the fields' tag", 255, true}, Case{"a byte of the text's nonce", 270, true},
          Case{"a byte of the text", 292, true}, Case{"a byte of the text's tag", textEnd + 15, true},
          Case{"the first byte of the fill", textEnd + 16, false},
          Case{"the last byte of the fill", kRecord - 1, false}}) {
        SCOPED_TRACE(c.name);
        writeBytes(folder_.file(store::kSealedName), journalOf({kCyrillic, kGreek, {"", "", "river", 0}}));
        damage(kHeader + kRecord + c.at);
        const std::string damaged = record(2);
        journal::Journal journal;
        open(journal);
        TextEntry read{"stale", "stale", "stale", 1};
        EXPECT_EQ(journal.readText(2, read), !c.damaged);
        EXPECT_EQ(read, c.damaged ? TextEntry{} : kGreek);
        EXPECT_TRUE(journal.readText(1, read));
        EXPECT_EQ(read, kCyrillic);
        EXPECT_TRUE(journal.readText(3, read));
        EXPECT_EQ(read.text, "river");

        // The walk writes record 3 back with the rating carried on, and leaves record 2 alone: damaged,
        // or whole with a rating of its own.
        const journal::LifeGraphWalk walk = journal.walkShown(0);
        EXPECT_EQ(walk.selected, c.damaged ? 5 : 3);
        EXPECT_EQ(record(2), damaged);
        EXPECT_TRUE(journal.readText(3, read));
        EXPECT_EQ(read.rating, c.damaged ? 5 : 3);
        const auto pattern = matcher::compileTextWildcard("*RIVER*");
        EXPECT_EQ(journal.findFrom(*pattern, 1, 1), 3);
    }
}

// A hole of zeros (a write the disk lost) and a file that ends inside a record are damage too, not an
// empty entry whose write-back would hide the loss.
TEST_F(SealedJournal, TellsAHoleAndACutRecordAsDamaged) {
    std::string bytes = journalOf({kCyrillic, kGreek});
    bytes.replace(kHeader, kRecord, kRecord, '\0');
    bytes.resize(bytes.size() - kRecord / 4);
    writeBytes(folder_.file(store::kSealedName), bytes);
    journal::Journal journal;
    open(journal);
    ASSERT_EQ(journal.entryCount(), 2);
    TextEntry read;
    EXPECT_FALSE(journal.readText(1, read));
    EXPECT_FALSE(journal.readText(2, read));
}

// The search and its steps over UTF-8 text: letters of any script in any case, and a text
// longer than the legacy field's 6000 bytes searched whole.
TEST_F(SealedJournal, SearchesAndWalksOverUtf8Text) {
    std::string longText;
    while (longText.size() < 10000) longText += "Река течёт ";  // 5500 characters, 10,000 bytes
    longText += "at last a Heron";
    writeBytes(folder_.file(store::kSealedName),
               journalOf({kCyrillic, kGreek, kEmoji, {"", "", longText, 0}, {"  Среда  ", "", " Река ", 1}}));
    journal::Journal journal;
    open(journal);
    struct Case {
        const char* pattern;
        int32_t first;
    };
    for (const Case& c : {Case{"*RIVER*", 1}, Case{"*WATERFALL*", 3}, Case{"*ήσυχη*", 2}, Case{"*🍓*", 3},
                          Case{"*HERON", 4}, Case{"Река", 5}, Case{"*OCELOT*", 0}}) {
        SCOPED_TRACE(c.pattern);
        const auto pattern = matcher::compileTextWildcard(c.pattern);
        ASSERT_TRUE(pattern);
        EXPECT_EQ(journal.findFirst(*pattern), c.first);
    }
    const auto river = matcher::compileTextWildcard("*Р*");
    EXPECT_EQ(journal.findFrom(*river, 1, 1), 4);
    EXPECT_EQ(journal.findFrom(*river, 5, -1), 4);

    // Showing every entry trims the spaces at the ends of its texts and carries the rating on.
    const journal::LifeGraphWalk walk = journal.walkShown(0);
    EXPECT_EQ(walk.selected, 1);
    TextEntry read;
    EXPECT_TRUE(journal.readText(5, read));
    EXPECT_EQ(read, (TextEntry{"Среда", "", "Река", 1}));
    EXPECT_TRUE(journal.readText(4, read));
    EXPECT_EQ(read.rating, 4);
    EXPECT_TRUE(read.text == longText);
    expectNothingInTheClear(folder_, {kCyrillic, kGreek, kEmoji, {"", "", "Среда Река Heron", 0}});
}

// A journal large enough to be searched in parts, each part opening its own records on its own thread:
// the earliest match wins, whichever part finds one first.
TEST_F(SealedJournal, SearchesALargeJournalInParts) {
    std::vector<TextEntry> entries(1600, TextEntry{"Четверг", "", "ничего особенного", 3});
    entries[1500].text = "a Heron by the river";
    entries[900].text = "the heron again";
    writeBytes(folder_.file(store::kSealedName), journalOf(entries));
    journal::Journal journal;
    open(journal);
    const auto heron = matcher::compileTextWildcard("*HERON*");
    EXPECT_EQ(journal.findFirst(*heron, 4), 901);
    EXPECT_EQ(journal.findFirst(*heron, 1), 901);
    EXPECT_EQ(journal.findFrom(*heron, 901, 1), 1501);
}

// A walk over a journal large enough to be read ahead on many threads and sealed back in several runs:
// every unrated record takes the rating carried on, its text trimmed, and the rated ones stay byte for
// byte.
TEST_F(SealedJournal, WalksALargeJournalSealingInRuns) {
    std::vector<TextEntry> entries(1700, TextEntry{"", "", "  ничего  ", 0});
    for (size_t i = 0; i < entries.size(); i += 100)
        entries[i] = {"Пятница", "", "rated", static_cast<int16_t>(1 + i / 100 % 5)};
    writeBytes(folder_.file(store::kSealedName), journalOf(entries));
    const std::string rated = record(501);
    journal::Journal journal;
    open(journal);
    journal.walkShown(0);
    EXPECT_EQ(record(501), rated);
    const auto all = sealed_testing::openAll(file());
    ASSERT_TRUE(all);
    ASSERT_EQ(all->size(), entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        ASSERT_TRUE((*all)[i]) << i;
        const int16_t carried = static_cast<int16_t>(1 + i / 100 % 5);
        const TextEntry expected = i % 100 == 0 ? entries[i] : TextEntry{"", "", "ничего", carried};
        ASSERT_EQ(*(*all)[i], expected) << i;
    }
}

TEST_F(SealedJournal, BatchSealsEachRecord) {
    writeBytes(folder_.file(store::kSealedName), journalOf({kCyrillic, kGreek}));
    // A batch through the record format, as a pass writes: an overwrite and an append in one block.
    {
        journal::SealedRecords records(folder_.path(), sealed_testing::key());
        const auto batch = records.batch();
        batch->addText(2, kEmoji);
        batch->addText(3, kCyrillic);
        batch->finish();
        EXPECT_EQ(records.count(), 3);
    }
    const auto all = sealed_testing::openAll(file());
    ASSERT_TRUE(all);
    ASSERT_EQ(all->size(), 3u);
    EXPECT_EQ(*(*all)[1], kEmoji);
    EXPECT_EQ(*(*all)[2], kCyrillic);
    expectNothingInTheClear(folder_, {kCyrillic, kGreek, kEmoji});
}

// A journal encrypted before records were sealed in two parts (its header's version 1) opens, and every
// write to it, a store, an append and the walk's write-back, keeps its records in their own layout:
// sealed whole, none of them readable as a record of the current version.
TEST(SealedJournalOfVersion1, KeepsWorkingInItsOwnLayout) {
    TempFolder folder;
    const sealed::NewJournal made = sealed::createHeader("old", sealed_testing::kCheap, 1);
    auto keyOf = [&] { return std::move(*sealed::openWithPassword(made.header, "old").key); };
    std::string bytes(made.header.begin(), made.header.end());
    for (const TextEntry& entry : {kCyrillic, TextEntry{"", "", "unrated", 0}}) {
        const auto record = sealed::sealRecord(made.key, {entry.day, entry.date, entry.text, entry.rating});
        bytes.append(record.begin(), record.end());
    }
    writeBytes(folder.file(store::kSealedName), bytes);
    {
        journal::Journal journal;
        ASSERT_TRUE(journal.lock(folder.path()));
        journal.openSealed(keyOf());
        TextEntry read;
        ASSERT_TRUE(journal.readText(1, read));
        EXPECT_EQ(read, kCyrillic);
        journal.storeText(1, kGreek);
        journal.storeText(3, kEmoji);
        journal.walkShown(0);
    }
    const std::string file = readBytes(folder.file(store::kSealedName));
    ASSERT_EQ(file.size(), kHeader + 3 * kRecord);
    sealed::JournalKey asCurrent = keyOf();
    asCurrent.version = sealed::kSealedFormatVersion;
    const sealed::JournalKey asItself = keyOf();
    const TextEntry expected[] = {kGreek, {"", "", "unrated", kGreek.rating}, kEmoji};
    for (size_t n = 0; n < 3; ++n) {
        SCOPED_TRACE(n + 1);
        const auto record =
            std::span(reinterpret_cast<const unsigned char*>(file.data()) + kHeader + n * kRecord, kRecord);
        sealed::SealedEntry entry;
        EXPECT_FALSE(sealed::openRecord(asCurrent, record, entry));
        ASSERT_TRUE(sealed::openRecord(asItself, record, entry));
        EXPECT_EQ((TextEntry{entry.day, entry.date, entry.text, entry.rating}), expected[n]);
    }
}

TEST(SealedJournalOpen, RefusesAFolderWithoutOneAndAnotherJournalsKey) {
    TempFolder folder;
    journal::Journal journal;
    ASSERT_TRUE(journal.lock(folder.path()));
    EXPECT_THROW(journal.openSealed(sealed_testing::key()), store::StoreError);
    EXPECT_FALSE(testing_support::fileExists(folder.file(store::kSealedName)));

    const sealed::NewJournal other = sealed::createHeader("another", sealed_testing::kCheap);
    writeBytes(folder.file(store::kSealedName), std::string(other.header.begin(), other.header.end()));
    EXPECT_THROW(journal.openSealed(sealed_testing::key()), store::StoreError);
    writeBytes(folder.file(store::kSealedName), journalOf({}).substr(0, 100));
    EXPECT_THROW(journal.openSealed(sealed_testing::key()), store::StoreError);
}

}  // namespace
