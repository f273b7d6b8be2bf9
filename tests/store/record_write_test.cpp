// A record write that reaches the disk and survives a kill or a failure at any instant: the calls in their
// order, a fault at every one of them, the replay of the redo file at start-up, and real kills.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "store/entry_file.h"
#include "store/journal_rebuild.h"
#include "store/store_error.h"
#include "tests/support/call_log.h"
#include "tests/support/fault_injection.h"
#include "tests/support/file_bytes.h"
#include "tests/support/kill_harness.h"
#include "tests/support/temp_folder.h"

namespace {

using store::EntryFile;
using store::EntryRecord;
using testing_support::CallLog;
using testing_support::fileExists;
using testing_support::readBytes;
using testing_support::recordBytes;
using testing_support::writeBytes;

constexpr size_t kLength = 6057;

// A record whose text fills the whole field, so that a record made of two writes shows in every page.
std::string record(const std::string& day, const std::string& line, int16_t rating) {
    std::string text;
    while (text.size() < 6000) text += line + "\r\n";
    return recordBytes(day, "March 05, 2026", text, rating);
}

const std::string kOne = record("Monday", "The first entry, as it was.", 1);
const std::string kTwo = record("Tuesday", "The second entry, as it was.", 2);
const std::string kThree = record("Wednesday", "The third entry, as it was.", 3);
const std::string kEdited = record("Tuesday", "The second entry, edited and saved.", 5);
const std::string kAdded = record("Thursday", "A new entry at the end.", 4);
const std::string kJournal = kOne + kTwo + kThree;

EntryRecord recordOf(const std::string& bytes) {
    store::EntryBytes raw;
    std::copy(bytes.begin(), bytes.end(), raw.begin());
    return store::decodeEntryRecord(raw);
}

std::string withRecord(std::string journal, int32_t n, const std::string& bytes) {
    const size_t at = static_cast<size_t>(n - 1) * kLength;
    if (journal.size() < at + kLength) journal.resize(at + kLength);
    journal.replace(at, kLength, bytes);
    return journal;
}

uint64_t inodeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_ino;
}

// The redo file as its layout is written down in entry_file.h, built here from that description.
uint32_t crc32(const std::string& bytes) {
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int bit = 0; bit < 8; ++bit) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

std::string little(uint64_t value, size_t size) {
    std::string bytes;
    for (size_t i = 0; i < size; ++i) bytes += static_cast<char>(value >> (8 * i));
    return bytes;
}

std::string redoBytes(int32_t n, const std::string& bytes, uint64_t inode) {
    std::string redo = "WJREDO01" + little(static_cast<uint32_t>(n), 4) +
                       little(static_cast<uint64_t>(n - 1) * kLength, 8) + little(inode, 8) + bytes;
    return redo + little(crc32(redo), 4);
}

std::string sealed(std::string redo) {
    redo.resize(redo.size() - 4);
    return redo + little(crc32(redo), 4);
}

// A folder in memory where there is one. These tests are about the order of the calls and what a failed
// call or a killed process leaves in the page cache; a disk's flushes would only make them slow and
// unsteady.
class MemoryFolder {
public:
    MemoryFolder() {
        const std::string base = ::access("/dev/shm", W_OK) == 0
                                     ? std::string("/dev/shm")
                                     : std::filesystem::temp_directory_path().string();
        std::string pattern = base + "/wendle-kill-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot make a folder under " << base;
        path_ = pattern;
    }
    MemoryFolder(const MemoryFolder&) = delete;
    MemoryFolder& operator=(const MemoryFolder&) = delete;
    ~MemoryFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

class RecordWriteTest : public testing::Test {
protected:
    std::string journalPath() const { return folder_.file("entries.dat"); }
    std::string redoPath() const { return folder_.file("entries.redo"); }
    std::string journal() const { return readBytes(journalPath()); }

    MemoryFolder folder_;
};

// --- The calls of a write, in their order. ---

struct SequenceCase {
    const char* name;
    std::string before;  // the journal before the write
    bool earlierWrite;   // the handle wrote once before (record 1, unchanged bytes aside)
    int32_t n;
    std::string bytes;
    std::vector<std::string> calls;
};

void PrintTo(const SequenceCase& c, std::ostream* out) { *out << c.name; }

const std::vector<std::string> kFirstRedo = {"open entries.redo", "pwrite entries.redo @0",
                                             "fdatasync entries.redo", "open <folder>", "fsync <folder>"};
const std::vector<std::string> kLaterRedo = {"pwrite entries.redo @0", "fdatasync entries.redo"};

std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

std::vector<SequenceCase> sequenceCases() {
    const std::string shortTail = kOne + kTwo + kThree.substr(0, 4000);
    return {
        {"FirstWriteCreatesTheRedoFileAndFlushesTheFolderOnce", kJournal, false, 2, kEdited,
         joined({{"pread entries.dat @6057"},
                 kFirstRedo,
                 {"pwrite entries.dat @6057", "fdatasync entries.dat", "pwrite entries.redo @0"}})},
        {"LaterWriteFlushesTwice", kJournal, true, 2, kEdited,
         joined({{"pread entries.dat @6057"},
                 kLaterRedo,
                 {"pwrite entries.dat @6057", "fdatasync entries.dat", "pwrite entries.redo @0"}})},
        {"AppendFlushesTwice", kJournal, true, 4, kAdded,
         joined({{"pread entries.dat @18171"},
                 kLaterRedo,
                 {"pwrite entries.dat @18171", "fdatasync entries.dat", "pwrite entries.redo @0"}})},
        {"UnchangedRecordIsNotWritten", kJournal, false, 2, kTwo, {"pread entries.dat @6057"}},
        // The bytes present are those to write, but the record is not whole in the file.
        {"RecordHeldInPartIsWrittenWhole", shortTail, false, 3, kThree,
         joined({{"pread entries.dat @12114", "pread entries.dat @16114"},
                 kFirstRedo,
                 {"pwrite entries.dat @12114", "fdatasync entries.dat", "pwrite entries.redo @0"}})},
    };
}

class WriteSequence : public RecordWriteTest, public testing::WithParamInterface<SequenceCase> {};

TEST_P(WriteSequence, FlushesTheRedoRecordThenTheJournal) {
    const SequenceCase& c = GetParam();
    writeBytes(journalPath(), c.before);
    EntryFile file = store::OpenEntryFile(journalPath());
    std::string expected = c.before;
    if (c.earlierWrite) {
        store::WriteEntryRecord(file, 1, recordOf(kEdited));
        expected = withRecord(expected, 1, kEdited);
    }
    {
        CallLog log(folder_.path());
        store::WriteEntryRecord(file, c.n, recordOf(c.bytes));
        EXPECT_EQ(log.take(), c.calls);
    }
    expected = withRecord(expected, c.n, c.bytes);
    EXPECT_EQ(journal(), expected);
    // Between writes the redo file holds a spent record: no magic, so the start-up takes it for nothing.
    if (fileExists(redoPath())) {
        EXPECT_EQ(readBytes(redoPath()).substr(0, 8), std::string(8, '\0'));
    }

    CallLog log(folder_.path());
    store::CloseEntryFile(file);
    const bool wrote = c.earlierWrite || c.calls.size() > 1;
    EXPECT_EQ(log.take(),
              wrote ? std::vector<std::string>{"unlink entries.redo"} : std::vector<std::string>{});
    EXPECT_FALSE(fileExists(redoPath()));
    EXPECT_EQ(journal(), expected);
}

INSTANTIATE_TEST_SUITE_P(Writes, WriteSequence, testing::ValuesIn(sequenceCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A deletion moves records, so the redo record of a write before it must be gone before the new journal
// stands: closing the old handle removes it, ahead of the rename and the folder's flush.
TEST_F(RecordWriteTest, ADeletionRemovesTheRedoFileBeforeItsRename) {
    writeBytes(journalPath(), kJournal);
    EntryFile file = store::OpenEntryFile(journalPath());
    store::WriteEntryRecord(file, 2, recordOf(kEdited));
    CallLog log(folder_.path());
    store::rebuildJournalWithout(file, folder_.path(), 3, 1);
    const std::vector<std::string> calls = log.take();
    const auto unlinked = std::find(calls.begin(), calls.end(), "unlink entries.redo");
    const auto renamed = std::find(calls.begin(), calls.end(), "rename entries.tmp entries.dat");
    ASSERT_NE(unlinked, calls.end());
    ASSERT_NE(renamed, calls.end());
    EXPECT_LT(unlinked, renamed);
    EXPECT_NE(std::find(renamed, calls.end(), "fsync <folder>"), calls.end());
    EXPECT_EQ(journal(), kEdited + kThree);
}

// --- A fault at every call of a write: the record is old or new, never a mix, now and after the next
// start; an append that fails leaves the file exactly as it was. ---

struct FaultCase {
    const char* name;
    bool earlierWrite;
    int32_t n;
    const std::string* bytes;
    int error;
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

class WriteFaults : public testing::TestWithParam<FaultCase> {};

TEST_P(WriteFaults, LeaveTheRecordOldOrNew) {
    const FaultCase& c = GetParam();
    const std::string before = c.earlierWrite ? withRecord(kJournal, 1, kEdited) : kJournal;
    const std::string after = withRecord(before, c.n, *c.bytes);

    auto write = [&](const MemoryFolder& folder, int failAt) {
        writeBytes(folder.file("entries.dat"), kJournal);
        std::optional<EntryFile> file = store::OpenEntryFile(folder.file("entries.dat"));
        if (c.earlierWrite) store::WriteEntryRecord(*file, 1, recordOf(kEdited));
        testing_support::FailNthCall fail(failAt, c.error);
        bool threw = false;
        try {
            store::WriteEntryRecord(*file, c.n, recordOf(*c.bytes));
        } catch (const store::StoreError& error) {
            threw = true;
            EXPECT_EQ(error.errorNumber(), c.error);
        }
        return std::make_tuple(fail.calls(), fail.hasFailed(), threw);
    };

    int calls = 0;
    {
        MemoryFolder folder;
        calls = std::get<0>(write(folder, 0));
    }
    ASSERT_GT(calls, 3);
    for (int failAt = 1; failAt <= calls; ++failAt) {
        SCOPED_TRACE("call " + std::to_string(failAt) + " of " + std::to_string(calls) + " fails");
        MemoryFolder folder;
        const auto [made, failed, threw] = write(folder, failAt);
        EXPECT_TRUE(failed);
        const std::string now = readBytes(folder.file("entries.dat"));
        EXPECT_TRUE(now == before || now == after) << now.size() << " bytes";
        if (!threw) {
            EXPECT_EQ(now, after);
        } else if (c.n == 4) {
            // An append that failed is cut back, and its redo record spent, so the next start adds nothing.
            EXPECT_EQ(now, before);
        }

        // The handle is gone with the program; the next start replays what the redo file holds.
        store::replayRedo(folder.path());
        const std::string next = readBytes(folder.file("entries.dat"));
        EXPECT_TRUE(next == before || next == after) << next.size() << " bytes after the start";
        if (threw && c.n == 4) {
            EXPECT_EQ(next, before);
        }
        EXPECT_FALSE(fileExists(folder.file("entries.redo")));
    }
}

INSTANTIATE_TEST_SUITE_P(Calls, WriteFaults,
                         testing::Values(FaultCase{"FirstOverwrite", false, 2, &kEdited, EIO},
                                         FaultCase{"LaterOverwrite", true, 2, &kEdited, EIO},
                                         FaultCase{"FirstAppend", false, 4, &kAdded, EIO},
                                         FaultCase{"LaterAppend", true, 4, &kAdded, EIO},
                                         FaultCase{"OverwriteOnAFullDisk", true, 2, &kEdited, ENOSPC},
                                         FaultCase{"AppendOnAFullDisk", false, 4, &kAdded, ENOSPC}),
                         [](const auto& info) { return std::string(info.param.name); });

// A write cut off after its redo record was flushed leaves exactly the documented bytes, which the next
// start writes into the journal.
TEST_F(RecordWriteTest, AWriteCutAfterItsRedoRecordIsFinishedAtTheNextStart) {
    writeBytes(journalPath(), kJournal);
    {
        EntryFile file = store::OpenEntryFile(journalPath());
        // The read, the inode, the redo file's open and look at what it is, write and flush, the
        // folder's open, flush and close: the tenth call is the write into the journal.
        testing_support::FailNthCall fail(10);
        EXPECT_THROW(store::WriteEntryRecord(file, 2, recordOf(kEdited)), store::StoreError);
    }
    EXPECT_EQ(journal(), kJournal);
    EXPECT_EQ(readBytes(redoPath()), redoBytes(2, kEdited, inodeOf(journalPath())));
    store::replayRedo(folder_.path());
    EXPECT_EQ(journal(), withRecord(kJournal, 2, kEdited));
    EXPECT_FALSE(fileExists(redoPath()));
}

// --- What the start-up makes of the redo file it finds. ---

struct ReplayCase {
    const char* name;
    int32_t n;
    const std::string* bytes;
    std::function<void(std::string& redo, uint64_t& inode)> damage;
    bool applied;
};

void PrintTo(const ReplayCase& c, std::ostream* out) { *out << c.name; }

std::vector<ReplayCase> replayCases() {
    auto none = [](std::string&, uint64_t&) {};
    auto cutTo = [](size_t length) { return [length](std::string& r, uint64_t&) { r.resize(length); }; };
    return {
        {"WholeRecordIsWritten", 2, &kEdited, none, true},
        {"WholeAppendIsWritten", 4, &kAdded, none, true},
        {"SpentRecordIsNot", 2, &kEdited, [](std::string& r, uint64_t&) { r.replace(0, 8, 8, '\0'); }, false},
        {"EmptyFile", 2, &kEdited, cutTo(0), false},
        {"CutInItsHeader", 2, &kEdited, cutTo(20), false},
        {"CutInItsRecord", 2, &kEdited, cutTo(4096), false},
        {"CutBeforeItsCheck", 2, &kEdited, cutTo(6088), false},
        {"LongerThanARecord", 2, &kEdited, [](std::string& r, uint64_t&) { r += 'x'; }, false},
        // A torn write of the redo file: a page of the record new, the rest from the record before.
        {"TextOfTwoWrites", 2, &kEdited,
         [](std::string& r, uint64_t&) { r.replace(4096, 1000, kTwo.substr(4096 - 28, 1000)); }, false},
        {"CheckWrong", 2, &kEdited, [](std::string& r, uint64_t&) { r[6085] ^= 1; }, false},
        {"OffsetNotThatOfItsNumber", 2, &kEdited,
         [](std::string& r, uint64_t&) { r = sealed(r.replace(12, 8, little(3 * kLength, 8))); }, false},
        {"RecordNumberZero", 1, &kEdited,
         [](std::string& r, uint64_t&) { r = sealed(r.replace(8, 4, little(0, 4))); }, false},
        // The journal was replaced since (by a deletion): the record belongs to a file that is gone.
        {"JournalReplacedSince", 2, &kEdited, [](std::string&, uint64_t& inode) { ++inode; }, false},
    };
}

class Replay : public RecordWriteTest, public testing::WithParamInterface<ReplayCase> {};

TEST_P(Replay, WritesOnlyAWholeRecordOfThisJournalAndRemovesTheFile) {
    const ReplayCase& c = GetParam();
    writeBytes(journalPath(), kJournal);
    uint64_t inode = inodeOf(journalPath());
    std::string redo = redoBytes(c.n, *c.bytes, inode);
    c.damage(redo, inode);
    if (inode != inodeOf(journalPath())) redo = sealed(redo.replace(20, 8, little(inode, 8)));
    writeBytes(redoPath(), redo);

    store::replayRedo(folder_.path());
    EXPECT_EQ(journal(), c.applied ? withRecord(kJournal, c.n, *c.bytes) : kJournal);
    EXPECT_FALSE(fileExists(redoPath()));
}

INSTANTIATE_TEST_SUITE_P(RedoFiles, Replay, testing::ValuesIn(replayCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecordWriteTest, ARedoFileWithoutAJournalMakesNone) {
    writeBytes(redoPath(), redoBytes(1, kEdited, 1));
    store::replayRedo(folder_.path());
    EXPECT_FALSE(fileExists(journalPath()));
    EXPECT_FALSE(fileExists(redoPath()));
    store::replayRedo(folder_.path());  // and with no redo file, nothing at all
    EXPECT_FALSE(fileExists(journalPath()));
}

// --- Real kills. ---

// Version v of record n: the version in its day, and a text that differs from every other version's in
// every page of the record.
std::string version(int32_t n, uint32_t v) {
    return record("v" + std::to_string(v), "record " + std::to_string(n) + ", version " + std::to_string(v),
                  static_cast<int16_t>(v % 6));
}

// The version a record's bytes are, or nothing where they are no version whole.
std::optional<uint32_t> versionOf(int32_t n, const std::string& bytes) {
    if (bytes.size() != kLength || bytes[0] != 'v') return std::nullopt;
    const uint32_t v = static_cast<uint32_t>(std::strtoul(bytes.c_str() + 1, nullptr, 10));
    if (bytes != version(n, v)) return std::nullopt;
    return v;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr int kTrials = 150;  // a forked child under the sanitizers is slow to start
#else
constexpr int kTrials = 2000;
#endif

// A child process writes records in a loop: first a new record 4, then records 1 to 4 over and over, each
// time another of 32 versions. It is killed at a random moment; the start-up replay then runs. Every record
// must be one whole version, and the journal three records long (the append cut off before its redo record
// was whole) or four. Where the kills land depends on the machine's speed; every outcome is judged the same.
TEST(RecordKills, AKillAtAnyMomentLeavesEveryRecordWhole) {
    constexpr int kMaxDelayMicroseconds = 400;
    std::mt19937 random(20260305);
    std::uniform_int_distribution<int> delay(0, kMaxDelayMicroseconds);
    // The versions are made once, before any clock starts, so that the children spend their time writing.
    const std::string start = version(1, 0) + version(2, 0) + version(3, 0);
    const EntryRecord added = recordOf(version(4, 0));
    std::vector<EntryRecord> versions;
    for (uint32_t v = 1; v <= 32; ++v)
        versions.push_back(recordOf(version(static_cast<int32_t>(1 + v % 4), v)));
    int killed = 0;
    int replayed = 0;
    int torn = 0;
    for (int trial = 0; trial < kTrials && !testing::Test::HasFailure(); ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        MemoryFolder folder;
        writeBytes(folder.file("entries.dat"), start);
        const testing_support::ChildEnd end = testing_support::runAndKill(
            [&] {
                EntryFile journal = store::OpenEntryFile(folder.file("entries.dat"));
                store::WriteEntryRecord(journal, 4, added);
                for (int round = 0; round < 10000; ++round) {
                    for (uint32_t v = 1; v <= versions.size(); ++v) {
                        store::WriteEntryRecord(journal, static_cast<int32_t>(1 + v % 4), versions[v - 1]);
                    }
                }
            },
            delay(random));
        ASSERT_NE(end, testing_support::ChildEnd::Failed);
        if (end == testing_support::ChildEnd::Killed) ++killed;

        // How the journal stood at the kill, for the figures below.
        const std::string cut = readBytes(folder.file("entries.dat"));
        for (size_t at = 0; at + kLength <= cut.size(); at += kLength) {
            if (!versionOf(static_cast<int32_t>(at / kLength + 1), cut.substr(at, kLength))) ++torn;
        }
        if (cut.size() % kLength != 0) ++torn;

        const bool hadRedo = fileExists(folder.file("entries.redo"));
        store::replayRedo(folder.path());
        if (hadRedo) ++replayed;
        EXPECT_FALSE(fileExists(folder.file("entries.redo")));
        const std::string found = readBytes(folder.file("entries.dat"));
        ASSERT_TRUE(found.size() == 3 * kLength || found.size() == 4 * kLength) << found.size() << " bytes";
        for (int32_t n = 1; n <= static_cast<int32_t>(found.size() / kLength); ++n) {
            EXPECT_TRUE(versionOf(n, found.substr((n - 1) * kLength, kLength)).has_value())
                << "record " << n << " is torn";
        }
    }
    std::printf(
        "%d of %d children killed while writing; %d left a redo file; %d records were torn at the "
        "kill and made whole by the start-up\n",
        killed, kTrials, replayed, torn);
    testing_support::expectKillsLandedMidWrite(replayed, kTrials, kTrials / 10, "a redo file left");
}

}  // namespace
