// The sealed journal's draft: sealed bytes only, stored at the next start over the very record it was
// typed over and nowhere else, and gone after the start whatever it held.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "journal/sealed_records.h"
#include "store/byte_fields.h"
#include "store/journal_files.h"
#include "tests/sealed_journal/sealed_journal_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/kill_harness.h"
#include "tests/support/temp_folder.h"

namespace {

using journal::TextEntry;
using sealed_testing::journalOf;
using testing_support::readBytes;
using testing_support::TempFolder;
using testing_support::writeBytes;

const TextEntry kFirst{"Понедельник", "5 марта 1996", "Утро у реки", 5};
const TextEntry kSecond{"Τρίτη", "6 Μαρτίου 1996", "Ήσυχη θάλασσα", 3};
const TextEntry kTyped{"Τρίτη", "6 Μαρτίου 1996", "Ήσυχη θάλασσα και βροχή 🌧️", 3};

constexpr size_t kSlot = 49180;

struct DraftCase {
    const char* name;
    // Between the draft's write and the next start, as a crash and whatever came after leave the folder.
    std::function<void(const TempFolder&)> meanwhile;
    bool stored;
};

void PrintTo(const DraftCase& c, std::ostream* out) { *out << c.name; }

class SealedDraftAtStart : public testing::TestWithParam<DraftCase> {};

TEST_P(SealedDraftAtStart, StoresOnlyAWholeDraftOverTheRecordItWasTypedOver) {
    TempFolder folder;
    const std::string path = folder.file(store::kSealedName);
    writeBytes(path, journalOf({kFirst, kSecond}));
    {
        journal::SealedRecords records(folder.path(), sealed_testing::key());
        records.keepTextDraft(2, kTyped);
    }
    const std::string draft = readBytes(folder.file(store::kSealedDraftName));
    EXPECT_EQ(draft.size(), kSlot);
    for (const std::string& word : sealed_testing::wordsOf({kTyped}))
        EXPECT_EQ(draft.find(word), std::string::npos) << word;

    GetParam().meanwhile(folder);
    const std::string before = readBytes(path);
    const auto stored = journal::recoverSealedDraft(folder.path(), sealed_testing::key());
    EXPECT_FALSE(std::filesystem::exists(folder.file(store::kSealedDraftName)));
    if (GetParam().stored) {
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(stored->first, 2);
        EXPECT_EQ(stored->second, kTyped);
        EXPECT_EQ((*sealed_testing::openAll(readBytes(path)))[1], kTyped);
    } else {
        EXPECT_FALSE(stored.has_value());
        EXPECT_TRUE(readBytes(path) == before) << "the journal was written";
    }
}

void flipDraftByte(const TempFolder& folder, size_t at) {
    std::string bytes = readBytes(folder.file(store::kSealedDraftName));
    bytes[at] = static_cast<char>(bytes[at] ^ 4);
    writeBytes(folder.file(store::kSealedDraftName), bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SealedDraftAtStart,
    testing::Values(DraftCase{"as_it_was_left", [](const TempFolder&) {}, true},
                    DraftCase{"the_record_stored_since",
                              [](const TempFolder& folder) {
                                  journal::SealedRecords records(folder.path(), sealed_testing::key());
                                  records.writeText(2, kFirst);
                              },
                              false},
                    // A backup copied back: the same entries under another inode.
                    DraftCase{"the_journal_replaced",
                              [](const TempFolder& folder) {
                                  const std::string path = folder.file(store::kSealedName);
                                  // Made beside it first, so that it cannot take the old one's inode.
                                  writeBytes(path + ".copy", readBytes(path));
                                  std::filesystem::rename(path + ".copy", path);
                              },
                              false},
                    DraftCase{"a_torn_slot", [](const TempFolder& folder) { flipDraftByte(folder, 30000); },
                              false},
                    // The checksum made right again over a changed record: the seal still refuses it.
                    DraftCase{"a_record_that_does_not_open",
                              [](const TempFolder& folder) {
                                  std::string bytes = readBytes(folder.file(store::kSealedDraftName));
                                  // A byte of the sealed record's first part.
                                  bytes[24700] = static_cast<char>(bytes[24700] ^ 4);
                                  const uint32_t crc = store::crc32Of(
                                      reinterpret_cast<const unsigned char*>(bytes.data()), kSlot - 4);
                                  for (int i = 0; i < 4; ++i)
                                      bytes[kSlot - 4 + i] = static_cast<char>(crc >> (8 * i));
                                  writeBytes(folder.file(store::kSealedDraftName), bytes);
                              },
                              false}),
    [](const testing::TestParamInfo<DraftCase>& info) { return std::string(info.param.name); });

TEST(SealedDraft, ADraftOfWhatTheRecordHoldsClearsTheFileAndAnEndRemovesIt) {
    TempFolder folder;
    writeBytes(folder.file(store::kSealedName), journalOf({kFirst}));
    journal::SealedRecords records(folder.path(), sealed_testing::key());
    records.keepTextDraft(1, kTyped);
    records.keepTextDraft(1, kFirst);
    EXPECT_EQ(readBytes(folder.file(store::kSealedDraftName)), "");
    records.removeDraft();
    EXPECT_FALSE(std::filesystem::exists(folder.file(store::kSealedDraftName)));
}

TEST(SealedDraft, AKillWhileADraftIsWrittenLeavesTheRecordOrAWholeDraft) {
    TempFolder folder;
    const std::string path = folder.file(store::kSealedName);
    const std::string before = journalOf({kFirst, kSecond, kFirst});
    std::vector<TextEntry> drafts;
    for (int i = 0; i < 12; ++i)
        drafts.push_back(
            {"Τρίτη", "6 Μαρτίου 1996", "Βροχή " + std::to_string(i) + std::string(500 * i, 'x'), 3});
    std::mt19937 random(29);
    constexpr int kRounds = 30;
    int draftsLeft = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        writeBytes(path, before);
        std::filesystem::remove(folder.file(store::kSealedDraftName));
        const sealed::JournalKey key = sealed_testing::key();
        const auto end = testing_support::runAndKill(
            [&] {
                journal::SealedRecords records(folder.path(), sealed_testing::key());
                for (;;) {
                    for (const TextEntry& draft : drafts) records.keepTextDraft(2, draft);
                }
            },
            static_cast<int>(random() % 4000));
        ASSERT_EQ(end, testing_support::ChildEnd::Killed);
        if (std::filesystem::exists(folder.file(store::kSealedDraftName)) &&
            std::filesystem::file_size(folder.file(store::kSealedDraftName)) > 0)
            ++draftsLeft;

        journal::recoverSealedDraft(folder.path(), key);

        const auto entries = *sealed_testing::openAll(readBytes(path));
        ASSERT_EQ(entries.size(), 3u);
        EXPECT_EQ(entries[0], kFirst);
        EXPECT_EQ(entries[2], kFirst);
        bool known = entries[1] == kSecond;
        for (const TextEntry& draft : drafts) known = known || entries[1] == draft;
        EXPECT_TRUE(known) << "entry 2 is neither its record nor a whole draft";
        EXPECT_FALSE(std::filesystem::exists(folder.file(store::kSealedDraftName)));
    }
    testing_support::expectKillsLandedMidWrite(draftsLeft, kRounds, kRounds / 10,
                                               "a draft file being written");
}

}  // namespace
