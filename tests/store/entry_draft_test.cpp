// The draft of the entry being typed: its bytes, and what the next start does with it in every state the
// folder can be found in, kills while it is written included.
#include "store/entry_draft.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "store/fixed_text.h"
#include "tests/support/file_bytes.h"
#include "tests/support/kill_harness.h"
#include "tests/support/temp_folder.h"

namespace {

using store::EntryRecord;
using store::RecoveredDraft;
using testing_support::readBytes;
using testing_support::recordBytes;
using testing_support::TempFolder;
using testing_support::writeBytes;
using Outcome = RecoveredDraft::Outcome;

constexpr size_t kSlot = 12142;

EntryRecord record(std::string_view day, std::string_view text, int16_t rating) {
    EntryRecord r;
    store::putFixedText(r.DayName, day);
    store::putFixedText(r.EntryText, text);
    r.Rating = rating;
    return r;
}

// CRC-32 bit by bit, as zlib defines it: the check of the file, made apart from the program's table.
uint32_t crc32(std::string_view bytes) {
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int bit = 0; bit < 8; ++bit) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

std::string little(uint64_t value, size_t size) {
    std::string bytes;
    for (size_t i = 0; i < size; ++i) bytes += static_cast<char>(value >> (8 * i));
    return bytes;
}

// A journal of three entries, and the draft of the window on it.
struct DraftTest : testing::Test {
    std::string journalPath() const { return folder_.file("entries.dat"); }
    std::string draftPath() const { return folder_.file("entries.draft"); }
    std::string journal() const { return readBytes(journalPath()); }
    ino_t inode() const {
        struct stat info {};
        EXPECT_EQ(::stat(journalPath().c_str(), &info), 0);
        return info.st_ino;
    }

    void SetUp() override {
        writeBytes(journalPath(), recordBytes("Monday", "", "one", 1) + recordBytes("Tuesday", "", "two", 2) +
                                      recordBytes("Wednesday", "", "three", 3));
    }

    void keep(int32_t n, const EntryRecord& r) {
        store::EntryFile file = store::OpenEntryFile(journalPath());
        draft_.keep(file, n, r);
        store::CloseEntryFile(file);
    }
    void store(int32_t n, const EntryRecord& r) {
        store::EntryFile file = store::OpenEntryFile(journalPath());
        store::WriteEntryRecord(file, n, r);
        store::CloseEntryFile(file);
    }
    void cutDraft(size_t length) {
        ASSERT_EQ(::truncate(draftPath().c_str(), static_cast<off_t>(length)), 0);
    }
    void flipDraftByte(size_t at) {
        std::string bytes = readBytes(draftPath());
        bytes[at] = static_cast<char>(bytes[at] ^ 0x20);
        writeBytes(draftPath(), bytes);
    }

    TempFolder folder_;
    store::EntryDraft draft_;
};

TEST_F(DraftTest, HoldsTheNumberTheJournalTheBaseAndTheRecordInItsSlot) {
    keep(2, record("Tuesday", "two, and more", 4));
    const std::string base = recordBytes("Tuesday", "", "two", 2);
    std::string slot = "WJDRAFT1" + little(0, 4) + little(2, 4) + little(inode(), 8) + base +
                       recordBytes("Tuesday", "", "two, and more", 4);
    slot += little(crc32(slot), 4);
    EXPECT_EQ(readBytes(draftPath()), slot);

    // The next goes into the other slot, and the first stays whole beside it.
    keep(2, record("Tuesday", "two, and more still", 4));
    std::string second = "WJDRAFT1" + little(1, 4) + little(2, 4) + little(inode(), 8) + base +
                         recordBytes("Tuesday", "", "two, and more still", 4);
    second += little(crc32(second), 4);
    EXPECT_EQ(readBytes(draftPath()), slot + second);
    EXPECT_EQ(journal().substr(6057, 6057), base) << "a draft never writes the journal";
}

TEST_F(DraftTest, AWindowBackToTheRecordEmptiesTheDraftAndTheEndRemovesIt) {
    keep(2, record("Tuesday", "two, and more", 4));
    ASSERT_TRUE(draft_.holdsDraft());
    keep(2, record("Tuesday", "two", 2));
    EXPECT_FALSE(draft_.holdsDraft());
    EXPECT_EQ(readBytes(draftPath()), "");
    draft_.remove();
    EXPECT_FALSE(testing_support::fileExists(draftPath()));
}

// What the next start finds after a draft of entry 2 was written twice, and what it does with it.
struct StartCase {
    const char* name;
    void (*after)(DraftTest&);  // what happened after the drafts were written
    Outcome outcome;
    int32_t storedAt;        // the record stored, 0 for none
    const char* storedText;  // its text; its day is "Tuesday", its rating 5
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class DraftAtStart : public DraftTest, public testing::WithParamInterface<StartCase> {};

TEST_P(DraftAtStart, StoresOnlyAWholeDraftOverItsBase) {
    keep(2, record("Tuesday", "two, typed", 5));
    keep(2, record("Tuesday", "two, typed on", 5));
    GetParam().after(*this);
    const std::string before = testing_support::fileExists(journalPath()) ? journal() : "";

    const RecoveredDraft found = store::recoverDraft(folder_.path());

    EXPECT_EQ(found.outcome, GetParam().outcome);
    std::string expected = before;
    if (const int32_t n = GetParam().storedAt; n != 0) {
        EXPECT_EQ(found.number, n);
        const std::string bytes = recordBytes("Tuesday", "", GetParam().storedText, 5);
        EXPECT_EQ(found.record, record("Tuesday", GetParam().storedText, 5));
        expected.resize(std::max(expected.size(), size_t(n) * 6057));
        expected.replace(size_t(n - 1) * 6057, 6057, bytes);
    }
    if (testing_support::fileExists(journalPath())) {
        EXPECT_EQ(journal(), expected);
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(draftPath())));
    EXPECT_FALSE(testing_support::fileExists(folder_.file("entries.redo")));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, DraftAtStart, testing::Values(
    StartCase{"WholeAndDiffering", [](DraftTest&) {}, Outcome::Stored, 2, "two, typed on"},
    // The newest draft torn while it was written: the one before it is whole in the other slot.
    StartCase{"NewestTorn", [](DraftTest& t) {
        t.keep(2, record("Tuesday", "two, typed on and on", 5));
        t.flipDraftByte(5000); }, Outcome::Stored, 2, "two, typed on"},
    StartCase{"BothTorn", [](DraftTest& t) { t.flipDraftByte(100); t.flipDraftByte(kSlot + 7000); },
        Outcome::None, 0, ""},
    StartCase{"CutOffInTheFirstSlot", [](DraftTest& t) { t.cutDraft(9000); }, Outcome::None, 0, ""},
    StartCase{"EqualToTheRecord", [](DraftTest& t) { t.store(2, record("Tuesday", "two, typed on", 5)); },
        Outcome::Dropped, 0, ""},
    StartCase{"RecordChangedSince", [](DraftTest& t) { t.store(2, record("Tuesday", "two, stored", 5)); },
        Outcome::Dropped, 0, ""},
    // A journal put back from a copy, or rebuilt by a deletion, is another file.
    StartCase{"AnotherJournalsInode", [](DraftTest& t) {
        writeBytes(t.folder_.file("copy"), t.journal());
        std::filesystem::rename(t.folder_.file("copy"), t.journalPath()); }, Outcome::Dropped, 0, ""},
    // A shorter backup copied back over the same file keeps its inode, but not entry 2.
    StartCase{"ShorterJournalOfTheSameInode", [](DraftTest& t) {
        ASSERT_EQ(::truncate(t.journalPath().c_str(), 6057), 0); }, Outcome::Dropped, 0, ""},
    StartCase{"NumberPastTheEnd", [](DraftTest& t) { t.keep(5, record("Tuesday", "five", 5)); },
        Outcome::Dropped, 0, ""},
    // The entry that New Entry appends next, typed into before it was stored.
    StartCase{"TheEntryAfterTheLast", [](DraftTest& t) { t.keep(4, record("Tuesday", "four", 5)); },
        Outcome::Stored, 4, "four"},
    StartCase{"NoJournal", [](DraftTest& t) { std::filesystem::remove(t.journalPath()); },
        Outcome::Dropped, 0, ""},
    // Never written through, never read: a link in the draft's place, a FIFO, a second name.
    StartCase{"ALinkInItsPlace", [](DraftTest& t) {
        std::filesystem::rename(t.draftPath(), t.folder_.file("elsewhere"));
        std::filesystem::create_symlink(t.folder_.file("elsewhere"), t.draftPath()); },
        Outcome::None, 0, ""},
    // A second name of a file elsewhere is never read either: it might be anything but a draft.
    StartCase{"AHardLinkInItsPlace", [](DraftTest& t) {
        std::filesystem::rename(t.draftPath(), t.folder_.file("elsewhere"));
        std::filesystem::create_hard_link(t.folder_.file("elsewhere"), t.draftPath()); },
        Outcome::None, 0, ""},
    StartCase{"AFifoInItsPlace", [](DraftTest& t) {
        std::filesystem::remove(t.draftPath());
        ASSERT_EQ(::mkfifo(t.draftPath().c_str(), 0600), 0); }, Outcome::None, 0, ""}
), [](const testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });
// clang-format on

// A kill at any moment while drafts are written, as a crash or a power cut stops the program, leaves the
// journal as it was or with one of the drafts whole: never a torn one, never another entry changed.
TEST_F(DraftTest, AKillWhileADraftIsWrittenNeverTearsTheJournal) {
    const std::string before = journal();
    std::vector<std::string> drafts;
    for (int i = 0; i < 40; ++i)
        drafts.push_back("draft " + std::to_string(i) + std::string(100 + 140 * i, 'x'));
    std::mt19937 random(17);
    constexpr int kRounds = 30;
    int draftsLeft = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        writeBytes(journalPath(), before);
        std::filesystem::remove(draftPath());
        const auto end = testing_support::runAndKill(
            [&] {
                store::EntryDraft draft;
                store::EntryFile file = store::OpenEntryFile(journalPath());
                for (;;) {
                    for (const std::string& text : drafts) draft.keep(file, 2, record("Tuesday", text, 4));
                }
            },
            static_cast<int>(random() % 4000));
        ASSERT_EQ(end, testing_support::ChildEnd::Killed);
        if (testing_support::fileExists(draftPath()) && std::filesystem::file_size(draftPath()) > 0)
            ++draftsLeft;

        store::recoverDraft(folder_.path());

        const std::string after = journal();
        ASSERT_EQ(after.size(), before.size());
        EXPECT_EQ(after.substr(0, 6057), before.substr(0, 6057));
        EXPECT_EQ(after.substr(2 * 6057), before.substr(2 * 6057));
        const std::string second = after.substr(6057, 6057);
        bool known = second == before.substr(6057, 6057);
        for (const std::string& text : drafts) known = known || second == recordBytes("Tuesday", "", text, 4);
        EXPECT_TRUE(known) << "entry 2 is neither its record nor a whole draft";
        EXPECT_FALSE(testing_support::fileExists(draftPath()));
    }
    testing_support::expectKillsLandedMidWrite(draftsLeft, kRounds, kRounds / 10,
                                               "a draft file being written");
}

}  // namespace
