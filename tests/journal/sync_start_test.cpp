// Conflict copies that a sync tool left beside the journal, merged at the start: what the journal holds
// after, where the copy went, what the person is told, and what a power cut in the middle leaves.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "journal/journal.h"
#include "journal/start_up.h"
#include "journal/sync_start.h"
#include "store/entry_base.h"
#include "store/journal_files.h"
#include "tests/support/file_bytes.h"
#include "tests/support/memory_folder.h"
#include "tests/support/power_cut.h"
#include "tests/support/temp_folder.h"

namespace {

using store::RecordHash;
using testing_support::fileExists;
using testing_support::readBytes;
using testing_support::recordBytes;
using testing_support::TempFolder;
using testing_support::writeBytes;

constexpr size_t kLength = store::kEntryRecordLength;
constexpr char kCopy[] = "entries.sync-conflict-20270102-081500-ABCDEF1.dat";

std::string day(const std::string& text) { return recordBytes("Saturday", "January 02, 2027", text, 3); }

std::string journalOf(const std::vector<std::string>& texts) {
    std::string bytes;
    for (const std::string& text : texts) bytes += day(text);
    return bytes;
}

// Opens the journal in `folder` as the program does and closes it as a normal end does: the base is
// then the journal's. Gives the merge's message.
std::string openAndEnd(const std::string& folder) {
    journal::Journal journal;
    EXPECT_TRUE(journal.lock(folder));
    journal.open();
    std::string message = journal.takeMergeMessage();
    journal.endNormally();
    return message;
}

std::string textOf(const std::string& journal, size_t n) {
    std::string text = journal.substr((n - 1) * kLength + 55, 6000);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

class SyncStartTest : public testing::Test {
protected:
    // The journal opened once here (so that it has a base), then changed on this side and, in the copy,
    // on the other.
    void startFrom(const std::vector<std::string>& base, const std::vector<std::string>& ours,
                   const std::vector<std::string>& theirs) {
        writeBytes(folder_.file(store::kJournalName), journalOf(base));
        openAndEnd(folder_.path());
        writeBytes(folder_.file(store::kJournalName), journalOf(ours));
        writeBytes(folder_.file(kCopy), journalOf(theirs));
    }
    std::string journal() const { return readBytes(folder_.file(store::kJournalName)); }

    TempFolder folder_;
};

TEST_F(SyncStartTest, ChangesOfBothSidesComeTogetherAndTheCopyGoesToTheBackups) {
    startFrom({"one", "two", "three", "four"}, {"one", "two, ours", "three", "four"},
              {"one", "two", "four", "five"});
    const std::string copy = readBytes(folder_.file(kCopy));
    EXPECT_EQ(openAndEnd(folder_.path()),
              "A sync tool left a copy of the journal beside it, " + std::string(kCopy) +
                  ". It has been merged into the journal: 0 entries taken from it, 1 entry added, 0 entries "
                  "changed on both sides and kept both ways, 1 entry deleted there. The copy is now in the "
                  "backups folder.");
    EXPECT_EQ(journal(), journalOf({"one", "two, ours", "four", "five"}));
    EXPECT_FALSE(fileExists(folder_.file(kCopy)));
    EXPECT_EQ(readBytes(folder_.file(std::string("backups/") + kCopy)), copy);
    // Told once: the next start finds nothing to merge.
    EXPECT_EQ(openAndEnd(folder_.path()), "");
    EXPECT_EQ(journal(), journalOf({"one", "two, ours", "four", "five"}));
}

// The two machines apart, each with the program: this side stores entry 2 and adds an entry, over two
// runs, the other changed entry 3. The base is the journal as the program loaded it, the side both grew from,
// so that what this side stored since is this side's change and not taken back by the copy's older version.
TEST_F(SyncStartTest, WhatThisSideStoredSinceTheStartIsKeptWhereTheCopyHasTheOlderVersion) {
    writeBytes(folder_.file(store::kJournalName), journalOf({"one", "two", "three"}));
    {
        journal::Journal journal;
        ASSERT_TRUE(journal.lock(folder_.path()));
        journal.open();
        store::EntryRecord record;
        journal.read(2, record);
        record.EntryText[3] = '!';
        journal.store(2, record);
        journal.read(1, record);
        journal.append(record);
        journal.endNormally();
    }
    // A start before the copy comes, with a deletion: the journal is still this side's, and its base
    // stays the side both grew from.
    const std::vector<RecordHash> before = store::readEntryBase(folder_.path())->hashes;
    {
        journal::Journal journal;
        ASSERT_TRUE(journal.lock(folder_.path()));
        journal.open();
        journal.remove(journal.append(store::EntryRecord{}));
        journal.endNormally();
    }
    EXPECT_EQ(store::readEntryBase(folder_.path())->hashes, before);
    writeBytes(folder_.file(kCopy), journalOf({"one", "two", "three, theirs"}));
    openAndEnd(folder_.path());
    EXPECT_EQ(journal(), journalOf({"one", "two!", "three, theirs", "one"}));
}

TEST_F(SyncStartTest, ARecordChangedOnBothSidesIsKeptBothWaysTheJournalsFirst) {
    // The other side's text fills its field: with the line in front it takes a second entry, and no
    // word of it is lost.
    std::string full;
    while (full.size() < 6000) full += "word" + std::to_string(full.size() % 97) + " ";
    full.resize(5999);
    full += "!";
    startFrom({"one", "two"}, {"one", "two, ours"}, {"one", full});
    openAndEnd(folder_.path());
    const std::string merged = journal();
    ASSERT_EQ(merged.size(), 4 * kLength);
    EXPECT_EQ(textOf(merged, 2), "two, ours");
    const std::string line = std::string("[Kept from ") + kCopy + ", changed on another machine too]\r\n";
    ASSERT_EQ(textOf(merged, 3).substr(0, line.size()), line);
    ASSERT_EQ(textOf(merged, 4).substr(0, line.size()), line);
    EXPECT_EQ(textOf(merged, 3).substr(line.size()) + textOf(merged, 4).substr(line.size()), full);
    // The day, the date and the rating are the other side's.
    EXPECT_EQ(merged.substr(2 * kLength, 55), day(full).substr(0, 55));
}

TEST_F(SyncStartTest, WithoutABaseWhatDiffersIsKeptBothWays) {
    writeBytes(folder_.file(store::kJournalName), journalOf({"one", "two, ours", "three"}));
    writeBytes(folder_.file(kCopy), journalOf({"one", "two, theirs", "three", "four"}));
    openAndEnd(folder_.path());
    const std::string merged = journal();
    ASSERT_EQ(merged.size(), 5 * kLength);
    EXPECT_EQ(textOf(merged, 2), "two, ours");
    EXPECT_EQ(textOf(merged, 3),
              std::string("[Kept from ") + kCopy + ", changed on another machine too]\r\ntwo, theirs");
    EXPECT_EQ(textOf(merged, 4), "three");
    EXPECT_EQ(textOf(merged, 5).substr(0, 11), "[Kept from ");
}

// A base that a sync tool brought from the other machine is not ours: it comes under the other folder's
// name and ours stays; copied over ours, it names another folder and is no base, and the merge keeps both
// ways what differs rather than take the other machine's base for our journal's.
TEST_F(SyncStartTest, ABaseFromTheOtherMachineIsNoBase) {
    TempFolder otherMachine;
    writeBytes(otherMachine.file(store::kJournalName), journalOf({"one", "two"}));
    openAndEnd(otherMachine.path());
    startFrom({"one", "two"}, {"one", "two, ours"}, {"one", "two"});
    const std::optional<store::EntryBase> ours = store::readEntryBase(folder_.path());
    ASSERT_TRUE(ours.has_value());

    // The other machine's base comes in under its own name, and ours stays.
    std::filesystem::copy_file(otherMachine.file(store::baseNameOf(otherMachine.path())),
                               folder_.file(store::baseNameOf(otherMachine.path())));
    const std::optional<store::EntryBase> found = store::readEntryBase(folder_.path());
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->hashes, ours->hashes);

    std::filesystem::copy_file(otherMachine.file(store::baseNameOf(otherMachine.path())),
                               folder_.file(store::baseNameOf(folder_.path())),
                               std::filesystem::copy_options::overwrite_existing);
    EXPECT_FALSE(store::readEntryBase(folder_.path()).has_value());
    // Merged without a base: the copy's "two" is kept beside ours.
    openAndEnd(folder_.path());
    EXPECT_EQ(journal().size(), 3 * kLength);
}

TEST(ConflictCopyNames, TheNamesOfTheSyncTools) {
    const struct {
        const char* name;
        bool copy;
    } cases[] = {
        {"entries.sync-conflict-20270102-081500-ABCDEF1.dat", true},
        {"entries (Bob's conflicted copy 2027-01-02).dat", true},
        {"entries (conflicted copy 2027-01-02 081500).dat", true},
        {"entries_conflict-20270102-081500.dat", true},
        {"entries.dat", false},
        {"entries.sync-conflict-.dat", false},
        {"entries.sync-conflict-20270102-081500-ABCDEF1.base", false},
        {"entries (copy).dat", false},
        {"notes.sync-conflict-20270102-081500-ABCDEF1.dat", false},
        {"entries.dat.partial", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(store::isConflictCopyName(c.name, ".dat"), c.copy);
    }
}

// The power cut at every call of the merge: the start after it finishes the merge, or finds it done,
// and the journal is the merged one, each record once, the copy gone from beside it.
TEST(SyncStartPowerCut, AnyCutLeavesTheMergeToBeDoneOnceAtTheNextStart) {
    using testing_support::PowerCut;
    const std::string merged = journalOf({"one", "two, ours", "three, theirs", "four"});
    for (const bool keptBoth : {false, true}) {
        const std::vector<std::string> theirs = {"one", keptBoth ? "two, theirs" : "two", "three, theirs",
                                                 "four"};
        std::string expected = merged;
        if (keptBoth) {
            const std::string kept =
                day(std::string("[Kept from ") + kCopy + ", changed on another machine too]\r\ntwo, theirs");
            expected.insert(2 * kLength, kept);
        }
        int calls = 0;
        for (int cutAt = 1; cutAt == 1 || cutAt <= calls + 1; ++cutAt) {
            SCOPED_TRACE("keptBoth " + std::to_string(keptBoth) + ", cut at " + std::to_string(cutAt));
            testing_support::MemoryFolder live;
            writeBytes(live.file(store::kJournalName), journalOf({"one", "two", "three", "four"}));
            openAndEnd(live.path());
            writeBytes(live.file(store::kJournalName), journalOf({"one", "two, ours", "three", "four"}));
            writeBytes(live.file(kCopy), journalOf(theirs));
            std::vector<PowerCut::Disk> disks;
            {
                PowerCut cut(live.path(), cutAt);
                store::EntryBase base;
                journal::mergeConflictCopies(live.path(), base);
                cut.takePicture();
                if (cutAt == 1) calls = cut.calls();
                for (const auto& [fate, name, choice] : PowerCut::fates(static_cast<unsigned>(cutAt)))
                    for (size_t names = 0; names <= cut.unflushedNameChanges(); ++names)
                        disks.push_back(cut.disk(choice, names));
            }
            for (const PowerCut::Disk& disk : disks) {
                {
                    const testing_support::PowerBack back(disk, live.path());
                    journal::startUp(live.path(), journal::StartSteps::Everything);
                }
                const std::string found = readBytes(live.file(store::kJournalName));
                EXPECT_EQ(found.size() / kLength, expected.size() / kLength);
                EXPECT_EQ(found == expected, true);
                EXPECT_FALSE(fileExists(live.file(kCopy)));
            }
        }
    }
}

}  // namespace
