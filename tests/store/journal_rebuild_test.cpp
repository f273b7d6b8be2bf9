#include "store/journal_rebuild.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "store/store_error.h"
#include "store/sys_calls.h"
#include "tests/support/fault_injection.h"
#include "tests/support/file_bytes.h"
#include "tests/support/kill_harness.h"
#include "tests/support/temp_folder.h"

namespace {

using testing_support::readBytes;
using testing_support::recordBytes;
using testing_support::ScopedSysCalls;
using testing_support::TempFolder;
using testing_support::writeBytes;

// Distinct records that fill their text field, so that any record cut short or taken from the wrong
// place shows in the bytes.
std::vector<std::string> distinctRecords(int count) {
    std::vector<std::string> records;
    for (int i = 1; i <= count; ++i) {
        std::string text;
        while (text.size() < 6000) text += "entry " + std::to_string(i) + "\r\n";
        records.push_back(recordBytes("Day " + std::to_string(i), "March 05, 1998", text, int16_t(i % 6)));
    }
    return records;
}

std::string joined(const std::vector<std::string>& records) {
    std::string all;
    for (const std::string& r : records) all += r;
    return all;
}

// What the file-system calls of one rebuild do to names, in order: "fsync entries.tmp",
// "rename entries.tmp entries.dat", "fsync <folder>", "open entries.dat" ...
std::vector<std::string> gEvents;
std::string gFolder;

std::string nameOf(const std::string& path) {
    if (path == gFolder) return "<folder>";
    return path.substr(path.find_last_of('/') + 1);
}
std::string nameOfFd(int fd) {
    char link[4096];
    const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, sizeof link);
    return n < 0 ? "?" : nameOf(std::string(link, static_cast<size_t>(n)));
}
int loggedOpen(const char* path, int flags, mode_t mode) {
    gEvents.push_back("open " + nameOf(path));
    return store::realSysCalls().open(path, flags, mode);
}
int loggedFsync(int fd) {
    gEvents.push_back("fsync " + nameOfFd(fd));
    return store::realSysCalls().fsync(fd);
}
int loggedRename(const char* from, const char* to) {
    gEvents.push_back("rename " + nameOf(from) + " " + nameOf(to));
    return store::realSysCalls().rename(from, to);
}
int loggedUnlink(const char* path) {
    gEvents.push_back("unlink " + nameOf(path));
    return store::realSysCalls().unlink(path);
}

// The order that keeps a whole journal on disk through a power cut, which no test can cut for real: the
// copy is flushed before its name replaces the journal, the folder after, and entries.dat is never
// removed on its own.
TEST(JournalRebuild, FlushesTheCopyBeforeTheRenameAndTheFolderAfterIt) {
    TempFolder folder;
    gFolder = folder.path();
    const std::vector<std::string> records = distinctRecords(3);
    writeBytes(folder.file("entries.dat"), joined(records));
    writeBytes(folder.file("entries.tmp"), records[0]);
    store::EntryFile journal = store::OpenEntryFile(folder.file("entries.dat"));
    struct stat before {};
    ASSERT_EQ(stat(folder.file("entries.dat").c_str(), &before), 0);
    const ino_t oldInode = before.st_ino;
    store::RetiredJournal replaced;

    gEvents.clear();
    {
        ScopedSysCalls restore;
        store::sysCalls().open = loggedOpen;
        store::sysCalls().fsync = loggedFsync;
        store::sysCalls().rename = loggedRename;
        store::sysCalls().unlink = loggedUnlink;
        replaced = store::rebuildJournalWithout(journal, folder.path(), 3, 2);
    }

    const std::vector<std::string> expected = {
        "open entries.dat",
        "unlink entries.tmp",
        "open entries.tmp",
        "fsync entries.tmp",
        "rename entries.tmp entries.dat",
        "open <folder>",
        "fsync <folder>",
        "open entries.dat",
    };
    EXPECT_EQ(gEvents, expected);
    // The replaced file comes back open, with no name left, so that its blocks are freed only when the
    // caller closes it.
    ASSERT_TRUE(replaced.isOpen());
    struct stat info {};
    ASSERT_EQ(fstat(replaced.fd(), &info), 0);
    EXPECT_EQ(info.st_ino, oldInode);
    EXPECT_EQ(info.st_nlink, 0u);
    replaced.close();
    EXPECT_FALSE(replaced.isOpen());
    EXPECT_EQ(readBytes(folder.file("entries.dat")), records[0] + records[2]);
    // The handle that came back is the new file's.
    store::WriteEntryRecord(journal, 3, store::EntryRecord{});
    EXPECT_EQ(readBytes(folder.file("entries.dat")).size(), 3u * 6057);
}

// The copy goes in blocks of a megabyte (173 records and a part): a deleted record on either side of a
// block's edge, at the ends, and reads that the kernel cuts short, all give the same bytes.
size_t gReadLimit = 0;
ssize_t shortPread(int fd, void* buffer, size_t count, off_t offset) {
    return store::realSysCalls().pread(fd, buffer, std::min(count, gReadLimit), offset);
}

TEST(JournalRebuild, CopiesInBlocksAcrossTheirEdges) {
    const std::vector<std::string> records = distinctRecords(400);
    for (const int32_t skipped : {1, 173, 174, 200, 346, 347, 399, 400}) {
        for (const size_t readLimit : {size_t{0}, size_t{4099}}) {
            SCOPED_TRACE("record " + std::to_string(skipped) + ", reads of at most " +
                         std::to_string(readLimit));
            std::string expected;
            for (size_t i = 0; i < records.size(); ++i) {
                if (i + 1 != static_cast<size_t>(skipped)) expected += records[i];
            }
            TempFolder folder;
            writeBytes(folder.file("entries.dat"), joined(records) + std::string(100, 'T'));
            store::EntryFile journal = store::OpenEntryFile(folder.file("entries.dat"));
            ScopedSysCalls restore;
            if (readLimit != 0) {
                gReadLimit = readLimit;
                store::sysCalls().pread = shortPread;
            }
            store::rebuildJournalWithout(journal, folder.path(), 400, skipped);
            EXPECT_TRUE(readBytes(folder.file("entries.dat")) == expected);
            EXPECT_FALSE(testing_support::fileExists(folder.file("entries.tmp")));
        }
    }
}

// A read of the journal or a write of the copy that fails is reported with the file it failed on; the
// copy is removed and the journal stays as it was, still open.
int gCallsToFail = 0;  // the number of the block call that fails, from 1
ssize_t failingPread(int fd, void* buffer, size_t count, off_t offset) {
    if (--gCallsToFail == 0) {
        errno = EIO;
        return -1;
    }
    return store::realSysCalls().pread(fd, buffer, count, offset);
}
ssize_t failingPwrite(int fd, const void* buffer, size_t count, off_t offset) {
    if (--gCallsToFail == 0) {
        errno = ENOSPC;
        return -1;
    }
    return store::realSysCalls().pwrite(fd, buffer, count, offset);
}

TEST(JournalRebuild, AFailedReadOrWriteOfABlockLeavesTheJournal) {
    const std::vector<std::string> records = distinctRecords(400);
    struct Case {
        bool read;
        int failAt;
        const char* file;
        const char* operation;
        int error;
    } cases[] = {
        {true, 1, "entries.dat", "read", EIO},
        {true, 3, "entries.dat", "read", EIO},
        {false, 1, "entries.tmp", "write", ENOSPC},
        {false, 3, "entries.tmp", "write", ENOSPC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.operation) + " " + std::to_string(c.failAt));
        TempFolder folder;
        writeBytes(folder.file("entries.dat"), joined(records));
        store::EntryFile journal = store::OpenEntryFile(folder.file("entries.dat"));
        ScopedSysCalls restore;
        gCallsToFail = c.failAt;
        if (c.read) {
            store::sysCalls().pread = failingPread;
        } else {
            store::sysCalls().pwrite = failingPwrite;
        }
        try {
            store::rebuildJournalWithout(journal, folder.path(), 400, 200);
            ADD_FAILURE() << "no failure";
        } catch (const store::StoreError& e) {
            EXPECT_EQ(e.file(), folder.file(c.file));
            EXPECT_EQ(e.operation(), c.operation);
            EXPECT_EQ(e.errorNumber(), c.error);
        }
        EXPECT_TRUE(readBytes(folder.file("entries.dat")) == joined(records));
        EXPECT_FALSE(testing_support::fileExists(folder.file("entries.tmp")));
        EXPECT_TRUE(journal.isOpen());
    }
}

// A journal shorter than its count says (it lost its end after the count was taken) is copied as a copy
// record by record would copy it: what the file lacks is written as the empty entry.
TEST(JournalRebuild, RecordsTheFileLacksAreCopiedAsTheEmptyEntry) {
    const std::vector<std::string> records = distinctRecords(4);
    const std::string empty = recordBytes("", "", "", 0);
    TempFolder folder;
    writeBytes(folder.file("entries.dat"), records[0] + records[1] + records[2].substr(0, 3000));
    store::EntryFile journal = store::OpenEntryFile(folder.file("entries.dat"));
    store::rebuildJournalWithout(journal, folder.path(), 4, 1);
    EXPECT_TRUE(readBytes(folder.file("entries.dat")) ==
                records[1] + records[2].substr(0, 3000) + empty.substr(3000) + empty);
}

// The scratch file is made for this deletion only: where another program's copy holds its name between
// the removal of the leftover and the creation, the deletion fails rather than write into that copy.
int gUnlinks = 0;
int unlinkThenRecreate(const char* path) {
    const int result = store::realSysCalls().unlink(path);
    if (gUnlinks++ == 0) writeBytes(path, "another deletion's copy");
    return result;
}

TEST(JournalRebuild, NeverSharesTheScratchFile) {
    const std::vector<std::string> records = distinctRecords(3);
    TempFolder folder;
    writeBytes(folder.file("entries.dat"), joined(records));
    writeBytes(folder.file("entries.tmp"), "leftover");
    store::EntryFile journal = store::OpenEntryFile(folder.file("entries.dat"));
    ScopedSysCalls restore;
    store::sysCalls().unlink = unlinkThenRecreate;
    gUnlinks = 0;
    try {
        store::rebuildJournalWithout(journal, folder.path(), 3, 2);
        ADD_FAILURE() << "no failure";
    } catch (const store::StoreError& e) {
        EXPECT_EQ(e.operation(), "create");
        EXPECT_EQ(e.errorNumber(), EEXIST);
    }
    EXPECT_TRUE(readBytes(folder.file("entries.dat")) == joined(records));
}

// A full disk: the deletion fails, and leaves the journal as it was and no partial copy holding the space.
// On a small file system of its own where the tests may mount one (as root), else by the table of calls.
TEST(JournalRebuild, AFullDiskLeavesTheJournalAndNoCopy) {
    TempFolder outer;
    const std::string where = outer.file("small");
    ASSERT_EQ(mkdir(where.c_str(), 0700), 0);
    const bool mounted = mount("tmpfs", where.c_str(), "tmpfs", 0, "size=256k") == 0;
    const std::vector<std::string> records = distinctRecords(30);  // 182 kB: no room for a second copy
    {
        writeBytes(where + "/entries.dat", joined(records));
        store::EntryFile journal = store::OpenEntryFile(where + "/entries.dat");
        ScopedSysCalls restore;
        if (!mounted) {
            std::printf("no tmpfs (%s): the full disk is made by the table of calls\n", std::strerror(errno));
            testing_support::failEveryWrite<ENOSPC>();
        }
        try {
            store::rebuildJournalWithout(journal, where, 30, 1);
            ADD_FAILURE() << "no failure";
        } catch (const store::StoreError& e) {
            EXPECT_EQ(e.errorNumber(), ENOSPC);
            EXPECT_EQ(e.file(), where + "/entries.tmp");
        }
        EXPECT_TRUE(readBytes(where + "/entries.dat") == joined(records));
        EXPECT_FALSE(testing_support::fileExists(where + "/entries.tmp"));
    }
    if (mounted) umount2(where.c_str(), MNT_DETACH);
}

// Real crashes: a child process deletes entries one after another and is killed at a random moment.
// Whenever it dies, the folder, after the start-up recovery, holds exactly one of the journals of the
// chain: all entries of the deletion under way, or all but the one it removes. A mix of two, a short file
// or no journal at all matches none of them. Only where the kills land depends on the machine's speed;
// every outcome is judged the same way.
TEST(JournalRebuild, AKillAtAnyMomentLeavesOneWholeJournalOfTheChain) {
    constexpr int kTrials = 200;
    constexpr int kMaxDelayMicroseconds = 12000;

    // The chain of journals the child goes through, and the entry it deletes at each step.
    std::vector<std::vector<std::string>> chain = {distinctRecords(16)};
    std::vector<int32_t> skipped;
    for (int step = 0; chain.back().size() > 2; ++step) {
        std::vector<std::string> next = chain.back();
        const int32_t at = 1 + (step * 7) % static_cast<int32_t>(next.size());
        next.erase(next.begin() + (at - 1));
        skipped.push_back(at);
        chain.push_back(std::move(next));
    }
    std::vector<std::string> journals;
    for (const auto& records : chain) journals.push_back(joined(records));

    std::mt19937 random(20260305);
    std::uniform_int_distribution<int> delay(0, kMaxDelayMicroseconds);
    int cut = 0;
    int scratchLeft = 0;
    for (int trial = 0; trial < kTrials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        TempFolder folder;
        writeBytes(folder.file("entries.dat"), journals.front());
        // The clock starts when the child starts deleting, so the kills spread over the deletions.
        const testing_support::ChildEnd end = testing_support::runAndKill(
            [&] {
                store::EntryFile journal = store::OpenEntryFile(folder.file("entries.dat"));
                int32_t count = store::CountEntries(journal);
                for (int32_t at : skipped) store::rebuildJournalWithout(journal, folder.path(), count--, at);
            },
            delay(random));
        ASSERT_NE(end, testing_support::ChildEnd::Failed);
        if (end == testing_support::ChildEnd::Killed) ++cut;
        if (testing_support::fileExists(folder.file("entries.tmp"))) ++scratchLeft;

        store::recoverJournal(folder.path());
        const std::string found = readBytes(folder.file("entries.dat"));
        const auto at = std::find(journals.begin(), journals.end(), found);
        EXPECT_NE(at, journals.end()) << "entries.dat of " << found.size() << " bytes is none of the chain";
    }
    std::printf("%d of %d children were killed before they finished\n", cut, kTrials);
    testing_support::expectKillsLandedMidWrite(scratchLeft, kTrials, kTrials / 10, "entries.tmp left");
}

}  // namespace
