// The password menu's steps on an open sealed journal: a new password wraps the data key again and
// rewrites no record, and no power cut leaves a header that neither password opens; the journal the
// window holds is sealed and opened back under the lock it holds, and goes on in its new form.
#include "journal/sealed_password.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "journal/journal.h"
#include "sealed/journal_header.h"
#include "sealed/recovery_key.h"
#include "store/byte_fields.h"
#include "store/journal_files.h"
#include "tests/support/file_bytes.h"
#include "tests/support/memory_folder.h"
#include "tests/support/power_cut.h"
#include "tests/support/prose_journal.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testing_support;
using journal::ConversionResult;
using journal::HeaderRewrite;

constexpr sealed::KdfCost kCheap{1, 8192};
constexpr char kOld[] = "Ocelot7";
// Longer than the old file's 20 characters, and of three scripts.
constexpr char kNew[] = "Тихая река, πρωί, 🌙 and a long way home";
constexpr size_t kHeader = sealed::kHeaderSize;

sealed::HeaderStatus opensWith(const std::string& file, std::string_view password) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(file.data());
    return sealed::openWithPassword({bytes, std::min(file.size(), kHeader)}, password).status;
}

// A sealed journal of `entries` prose entries in `folder`, sealed under kOld; its recovery key.
std::string sealedJournal(const std::string& folder, int32_t entries) {
    writeProseJournal(folder + "/entries.dat", entries);
    journal::EncryptOutcome made = journal::encryptJournal(folder, kOld, kCheap);
    EXPECT_EQ(made.result, ConversionResult::Done);
    return made.recoveryKey;
}

sealed::JournalKey keyOf(const std::string& folder) {
    const std::string file = readBytes(folder + "/entries.sealed");
    const auto* bytes = reinterpret_cast<const unsigned char*>(file.data());
    return std::move(*sealed::openWithPassword({bytes, kHeader}, kOld).key);
}

TEST(SealedPassword, WrapsTheKeyAgainAndRewritesNoRecord) {
    TempFolder folder;
    const std::string recovery = sealedJournal(folder.path(), 5);
    const std::string before = readBytes(folder.file("entries.sealed"));
    journal::Journal open;
    ASSERT_TRUE(open.lock(folder.path()));
    open.openSealed(keyOf(folder.path()));

    journal::setSealedPassword(open, kNew, kCheap);

    const std::string after = readBytes(folder.file("entries.sealed"));
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(opensWith(after, kNew), sealed::HeaderStatus::Opened);
    EXPECT_EQ(opensWith(after, kOld), sealed::HeaderStatus::WrongKey);
    const auto* bytes = reinterpret_cast<const unsigned char*>(after.data());
    EXPECT_EQ(sealed::openWithRecoveryKey({bytes, kHeader}, *sealed::parseRecoveryKey(recovery)).status,
              sealed::HeaderStatus::Opened);
    // Only the password's fields and the checksum differ; every record is the same bytes.
    for (size_t i = 0; i < after.size(); ++i) {
        if ((i >= 36 && i < 144) || (i >= 4064 && i < kHeader)) continue;
        ASSERT_EQ(after[i], before[i]) << "byte " << i;
    }
    EXPECT_FALSE(fileExists(folder.file("entries.sealed-header")));
    // The journal the window holds reads on with the key it has.
    journal::TextEntry entry;
    EXPECT_TRUE(open.readText(3, entry));
    EXPECT_FALSE(entry.text.empty());
}

TEST(SealedPassword, RefusesAnEmptyPasswordAndAPlainJournal) {
    TempFolder folder;
    sealedJournal(folder.path(), 2);
    const std::string before = readBytes(folder.file("entries.sealed"));
    journal::Journal open;
    ASSERT_TRUE(open.lock(folder.path()));
    open.openSealed(keyOf(folder.path()));
    EXPECT_THROW(journal::setSealedPassword(open, "", kCheap), std::invalid_argument);
    EXPECT_TRUE(readBytes(folder.file("entries.sealed")) == before);

    TempFolder plainFolder;
    writeProseJournal(plainFolder.file("entries.dat"), 2);
    journal::Journal plain;
    ASSERT_TRUE(plain.lock(plainFolder.path()));
    plain.open();
    EXPECT_THROW(journal::setSealedPassword(plain, kNew, kCheap), std::invalid_argument);
}

// The side file, whole, as a write of kNew beside `journal` leaves it on the disk at its latest.
std::string sideFileOf(const std::string& journal) {
    int calls = 0;
    for (int cutAt = 0; cutAt == 0 || cutAt > 0; cutAt = cutAt == 0 ? calls : cutAt - 1) {
        MemoryFolder folder;
        writeBytes(folder.file("entries.sealed"), journal);
        PowerCut cut(folder.path(), cutAt);
        journal::rewrapSealedHeader(folder.path(), keyOf(folder.path()), kNew, kCheap);
        if (cutAt == 0) {
            calls = cut.calls();
            continue;
        }
        const PowerCut::Disk disk = cut.disk([](size_t, size_t) { return true; }, size_t{0});
        if (const auto side = disk.find(store::kSealedHeaderRedoName); side != disk.end())
            return side->second;
    }
    return {};
}

TEST(SealedPassword, AStartThrowsAwayASideFileThatIsNotThisWritesAndLeavesTheHeader) {
    struct Case {
        const char* name;
        void (*spoil)(std::string& side, std::string& journal);
        bool stamped;  // the side file's CRC made to fit again
    };
    const Case cases[] = {
        {"cut short", [](std::string& side, std::string&) { side.resize(side.size() - 100); }, false},
        {"a byte of it changed", [](std::string& side, std::string&) { side[5000] ^= 1; }, false},
        {"written for another file", [](std::string& side, std::string&) { side[8] ^= 1; }, true},
        {"a sector the write leaves alone changed in the journal",
         [](std::string&, std::string& journal) { journal[1000] = 'x'; }, false},
    };
    MemoryFolder prepared;
    sealedJournal(prepared.path(), 2);
    const std::string old = readBytes(prepared.file("entries.sealed"));
    const std::string whole = sideFileOf(old);
    ASSERT_EQ(whole.size(), 8212u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryFolder folder;
        std::string side = whole;
        std::string journalBytes = old;
        c.spoil(side, journalBytes);
        if (c.stamped) {
            const auto* bytes = reinterpret_cast<const unsigned char*>(side.data());
            const uint32_t crc = store::crc32Of(bytes, side.size() - 4);
            for (int i = 0; i < 4; ++i) side[side.size() - 4 + i] = static_cast<char>(crc >> (8 * i));
        }
        writeBytes(folder.file("entries.sealed"), journalBytes);
        writeBytes(folder.file("entries.sealed-header"), side);
        EXPECT_EQ(journal::finishHeaderRewrite(folder.path()), HeaderRewrite::Discarded);
        EXPECT_TRUE(readBytes(folder.file("entries.sealed")) == journalBytes);
        EXPECT_FALSE(fileExists(folder.file("entries.sealed-header")));
    }
}

// The power goes before each call of Set Password in turn and once after its last; every disk that can
// leave is started as the program starts a sealed journal. The header must open with the old password or
// the new one, every record as it was; after the command's end, with the new one. A header changed after
// the machine started again, by something that knows nothing of the side file, is left as it is found.
TEST(SealedPasswordPowerCut, LeavesTheOldHeaderOrTheNewAndAfterItsEndTheNew) {
    MemoryFolder prepared;
    sealedJournal(prepared.path(), 3);
    const std::string original = readBytes(prepared.file("entries.sealed"));
    const std::string records = original.substr(kHeader);
    PowerCutTable& table = PowerCutTable::shared();
    using Outcome = PowerCutTable::Outcome;

    int calls = 0;
    for (int cutAt = 0; cutAt == 0 || cutAt <= calls + 1; ++cutAt) {
        SCOPED_TRACE("the power goes before call " + std::to_string(cutAt) + " of " + std::to_string(calls));
        MemoryFolder live;
        writeBytes(live.file("entries.sealed"), original);
        std::vector<std::pair<std::string, PowerCut::Disk>> disks;
        {
            PowerCut cut(live.path(), cutAt);
            journal::rewrapSealedHeader(live.path(), keyOf(live.path()), kNew, kCheap);
            cut.takePicture();
            if (cutAt == 0) {
                calls = cut.calls();
                continue;
            }
            for (const auto& [fate, name, choice] : PowerCut::fates(static_cast<unsigned>(cutAt))) {
                for (size_t names = 0; names <= cut.unflushedNameChanges(); ++names)
                    disks.emplace_back(fate, cut.disk(choice, names));
            }
        }
        for (const auto& [fate, disk] : disks) {
            const bool first = table.firstTime("SealedSetPassword", fate, disk);
            const bool completed = cutAt > calls;
            if (!first && !completed) continue;
            std::string found;
            {
                const PowerBack back(disk, live.path());
                EXPECT_NO_THROW(journal::finishHeaderRewrite(live.path()));
                found = readBytes(live.file("entries.sealed"));
            }
            EXPECT_FALSE(fileExists(live.file("entries.sealed-header")));
            const bool recordsKept = found.size() == original.size() && found.substr(kHeader) == records;
            const bool isOld = recordsKept && found == original;
            const bool isNew =
                recordsKept && !isOld && opensWith(found, kNew) == sealed::HeaderStatus::Opened;
            if (completed) {
                EXPECT_TRUE(isNew) << fate << ": the new password is not on the disk";
            }
            EXPECT_TRUE(isOld || isNew) << fate << ": neither password opens the journal";
            if (!first) continue;
            table.count("SealedSetPassword", fate,
                        isOld   ? Outcome::Old
                        : isNew ? Outcome::New
                                : Outcome::Neither);

            // The same disk with the journal changed since the machine started: a header with sectors of
            // neither bytes is then another hand's, and stays as it is.
            if (fate != "garbage" || disk.count(store::kSealedHeaderRedoName) == 0) continue;
            const std::string& cutJournal = disk.find(store::kSealedName)->second;
            const std::string& side = disk.find(store::kSealedHeaderRedoName)->second;
            bool oldOrNew = side.size() == 8212;
            for (size_t i = 0; i < kHeader && oldOrNew; ++i)
                oldOrNew = cutJournal[i] == side[16 + i] || cutJournal[i] == side[16 + kHeader + i];
            if (oldOrNew) continue;
            if (!table.firstTimeStale("SealedSetPassword", "changed after the start", disk)) continue;
            {
                const PowerBack back(disk, live.path(), PowerBack::Start::BeforeTheFiles);
                journal::finishHeaderRewrite(live.path());
                const bool leftAsFound = readBytes(live.file("entries.sealed")) == cutJournal;
                table.countStale("SealedSetPassword", "changed after the start", leftAsFound);
                EXPECT_TRUE(leftAsFound) << "a header changed since the machine started was written over";
            }
        }
    }
    EXPECT_EQ(table.faults("SealedSetPassword"), 0);
}

// Encrypt Journal... and Disable Password on the journal the window holds: the conversion runs under
// the window's own lock, and the journal goes on in its new form without being opened again by hand.
TEST(OpenJournalConversion, SealsTheHeldJournalAndOpensItBackPlainWithoutAPassword) {
    TempFolder folder;
    writeProseJournal(folder.file("entries.dat"), 4);
    writeBytes(folder.file("password.dat"), std::string(kOld) + std::string(20 - sizeof kOld + 1, ' '));
    const std::string plain = readBytes(folder.file("entries.dat"));
    journal::Journal open;
    ASSERT_TRUE(open.lock(folder.path()));
    open.open();

    journal::EncryptOutcome sealedOne = journal::encryptOpenJournal(open, kOld, kCheap);
    ASSERT_EQ(sealedOne.result, ConversionResult::Done);
    EXPECT_FALSE(sealedOne.key.has_value());
    ASSERT_TRUE(open.holdsText());
    EXPECT_EQ(open.entryCount(), 4);
    EXPECT_FALSE(fileExists(folder.file("entries.dat")));
    EXPECT_FALSE(fileExists(folder.file("password.dat")));
    journal::TextEntry entry;
    ASSERT_TRUE(open.readText(2, entry));
    EXPECT_FALSE(entry.text.empty());
    EXPECT_EQ(opensWith(readBytes(folder.file("entries.sealed")), kOld), sealed::HeaderStatus::Opened);

    const journal::DecryptOutcome back = journal::decryptOpenJournal(open, {});
    ASSERT_EQ(back.result, ConversionResult::Done);
    EXPECT_FALSE(open.holdsText());
    EXPECT_EQ(open.entryCount(), 4);
    EXPECT_TRUE(readBytes(folder.file("entries.dat")) == plain);
    EXPECT_FALSE(fileExists(folder.file("entries.sealed")));
    EXPECT_FALSE(fileExists(folder.file("password.dat")));
}

TEST(OpenJournalConversion, TextThePlainJournalCannotHoldKeepsTheJournalSealedUnlessFolded) {
    TempFolder folder;
    sealedJournal(folder.path(), 3);
    journal::Journal open;
    ASSERT_TRUE(open.lock(folder.path()));
    open.openSealed(keyOf(folder.path()));
    open.storeText(2, {"Среда", "3 March 1996", "Привет, мир. Café", 4});
    const std::string sealedBytes = readBytes(folder.file("entries.sealed"));

    const journal::DecryptOutcome refused = journal::decryptOpenJournal(open, {});
    EXPECT_EQ(refused.result, ConversionResult::Unkept);
    EXPECT_EQ(refused.entries, std::vector<int32_t>{2});
    EXPECT_TRUE(readBytes(folder.file("entries.sealed")) == sealedBytes);
    EXPECT_FALSE(fileExists(folder.file("entries.dat")));
    ASSERT_TRUE(open.holdsText());
    journal::TextEntry entry;
    ASSERT_TRUE(open.readText(2, entry));
    EXPECT_EQ(entry.text, "Привет, мир. Café");

    const journal::DecryptOutcome folded = journal::decryptOpenJournal(open, {true});
    ASSERT_EQ(folded.result, ConversionResult::Done);
    EXPECT_EQ(folded.entries, std::vector<int32_t>{2});
    store::EntryRecord record;
    open.read(2, record);
    EXPECT_EQ(std::string(record.EntryText.data(), 17), "??????, ???. Caf\xE9");
}

}  // namespace
