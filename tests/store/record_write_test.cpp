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
#include "tests/support/memory_folder.h"
#include "tests/support/power_cut.h"
#include "tests/support/temp_folder.h"

namespace {

using store::EntryFile;
using store::EntryRecord;
using testing_support::CallLog;
using testing_support::fileExists;
using testing_support::readBytes;
using testing_support::recordBytes;
using testing_support::recordOf;
using testing_support::withRecord;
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

uint64_t littleAt(const std::string& bytes, size_t at, size_t size) {
    uint64_t value = 0;
    for (size_t i = 0; i < size; ++i) value |= uint64_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
    return value;
}

// The earlier one-record layout.
std::string redoBytesV1(int32_t n, const std::string& bytes, uint64_t inode) {
    std::string redo = "WJREDO01" + little(static_cast<uint32_t>(n), 4) +
                       little(static_cast<uint64_t>(n - 1) * kLength, 8) + little(inode, 8) + bytes;
    return redo + little(crc32(redo), 4);
}

struct RedoEntry {
    int32_t n;
    std::string before;  // what the journal held of the record: up to 6057 bytes
    std::string bytes;   // the new record
};

// The present layout: header, one entry a record with the old and the new bytes of the sectors it writes
// and a check of the others, the id again, CRC.
std::string redoBytes(uint64_t id, uint64_t inode, uint64_t lengthBefore,
                      const std::vector<RedoEntry>& entries) {
    std::string body;
    for (const RedoEntry& e : entries) {
        const uint64_t offset = static_cast<uint64_t>(e.n - 1) * kLength;
        std::string old = e.before;
        old.resize(kLength, '\0');
        uint32_t mask = 0;
        std::string kept;
        std::string olds;
        std::string fresh;
        size_t begin = 0;
        for (int sector = 0; begin < kLength; ++sector) {
            const size_t end = std::min<size_t>(kLength, begin + 512 - (offset + begin) % 512);
            const std::string was = old.substr(begin, end - begin);
            if (was != e.bytes.substr(begin, end - begin) || offset + end > lengthBefore) {
                mask |= 1u << sector;
                olds += was;
                fresh += e.bytes.substr(begin, end - begin);
            } else {
                kept += was;
            }
            begin = end;
        }
        body +=
            little(static_cast<uint32_t>(e.n), 4) + little(mask, 4) + little(crc32(kept), 4) + olds + fresh;
    }
    const std::string redo = "WJREDO02" + little(id, 8) + little(inode, 8) + little(lengthBefore, 8) +
                             little(entries.size(), 4) + little(40 + body.size() + 12, 4) + body +
                             little(id, 8);
    return redo + little(crc32(redo), 4);
}

// The same redo file with its CRC made right again after a change.
std::string sealed(std::string redo) {
    if (redo.compare(0, 8, "WJREDO01") == 0) {
        redo.resize(redo.size() - 4);
        return redo + little(crc32(redo), 4);
    }
    const size_t length = littleAt(redo, 36, 4);
    redo.replace(length - 4, 4, little(crc32(redo.substr(0, length - 4)), 4));
    return redo;
}

// The redo file as if written for the journal of inode `inode`.
std::string withInode(std::string redo, uint64_t inode) {
    redo.replace(redo.compare(0, 8, "WJREDO01") == 0 ? 20 : 16, 8, little(inode, 8));
    return sealed(redo);
}

using testing_support::MemoryFolder;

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
const std::vector<std::string> kLaterRedo = {"open entries.redo", "pwrite entries.redo @0",
                                             "fdatasync entries.redo"};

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
        // The bytes present are those to write, but the record is not whole in the file: it is written
        // from the sector where the file ends.
        {"RecordHeldInPartIsWrittenWhole", shortTail, false, 3, kThree,
         joined({{"pread entries.dat @12114", "pread entries.dat @16114"},
                 kFirstRedo,
                 {"pwrite entries.dat @15872", "fdatasync entries.dat", "pwrite entries.redo @0"}})},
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
    const std::vector<std::string> removal = {"open entries.redo", "unlink entries.redo"};
    EXPECT_EQ(log.take(), wrote ? removal : std::vector<std::string>{});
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
        // The read, the journal's length, the redo file's open, check, write and flush, the folder's open,
        // flush and close: the tenth call is the write into the journal.
        testing_support::FailNthCall fail(10);
        EXPECT_THROW(store::WriteEntryRecord(file, 2, recordOf(kEdited)), store::StoreError);
    }
    EXPECT_EQ(journal(), kJournal);
    const std::string redo = readBytes(redoPath());
    ASSERT_GT(redo.size(), 16u);
    EXPECT_EQ(redo,
              redoBytes(littleAt(redo, 8, 8), inodeOf(journalPath()), kJournal.size(), {{2, kTwo, kEdited}}));
    EXPECT_EQ(store::judgeRedo(folder_.path()).finding, store::RedoVerdict::Finding::Pending);
    store::replayRedo(folder_.path());
    EXPECT_EQ(journal(), withRecord(kJournal, 2, kEdited));
    EXPECT_FALSE(fileExists(redoPath()));
}

// --- What the start-up makes of the redo file it finds. ---

using Finding = store::RedoVerdict::Finding;

struct ReplayCase {
    const char* name;
    // The redo file, for kJournal at this inode; the journal as the start finds it; what the start does.
    std::function<std::string(uint64_t inode)> redo;
    std::string found;
    Finding finding;
    std::string after;
};

void PrintTo(const ReplayCase& c, std::ostream* out) { *out << c.name; }

// Record 2 as a power cut can leave it: the journal's sectors up to offset `split` (a multiple of 512) from
// `first`, the rest from `second`.
std::string tornAt(size_t split, const std::string& first, const std::string& second) {
    const size_t at = split - kLength;
    return first.substr(0, at) + second.substr(at);
}

std::vector<ReplayCase> replayCases() {
    const uint64_t id = 0x0123456789ABCDEFull;
    const uint64_t three = kJournal.size();
    auto v2 = [=](std::vector<RedoEntry> entries, uint64_t before = 0) {
        return [=](uint64_t inode) { return redoBytes(id, inode, before ? before : three, entries); };
    };
    auto edit2 = v2({{2, kTwo, kEdited}});
    auto changed = [=](std::function<void(std::string&)> change) {
        return [=](uint64_t inode) {
            std::string r = redoBytes(id, inode, three, {{2, kTwo, kEdited}});
            change(r);
            return r;
        };
    };
    auto v1 = [](int32_t n, const std::string& bytes) {
        return [=](uint64_t inode) { return redoBytesV1(n, bytes, inode); };
    };
    const std::string edited = withRecord(kJournal, 2, kEdited);
    const std::string rated = kTwo.substr(0, 6055) + little(4, 2);
    const std::string other = record("Tuesday", "Another text entirely.", 3);
    const std::string oneNew = record("Monday", "The first entry, changed.", 2);
    const std::string threeNew = record("Wednesday", "The third entry, changed.", 4);
    return {
        {"WholeRecordIsWritten", edit2, kJournal, Finding::Pending, edited},
        {"RecordNewUpToASectorIsMadeWhole", edit2, withRecord(kJournal, 2, tornAt(8192, kEdited, kTwo)),
         Finding::Pending, edited},
        {"RecordOldUpToASectorIsMadeWhole", edit2, withRecord(kJournal, 2, tornAt(11264, kTwo, kEdited)),
         Finding::Pending, edited},
        {"RecordWrittenAlreadyIsWrittenAgain", edit2, edited, Finding::Pending, edited},
        {"WholeAppendIsWritten", v2({{4, "", kAdded}}), kJournal, Finding::Pending, kJournal + kAdded},
        {"AppendCutInTheJournalIsMadeWhole", v2({{4, "", kAdded}}), kJournal + kAdded.substr(0, 2000),
         Finding::Pending, kJournal + kAdded},
        {"AppendWhoseLengthCameBeforeItsBytes", v2({{4, "", kAdded}}), kJournal + std::string(3000, '\0'),
         Finding::Pending, kJournal + kAdded},
        {"BlockOfRecordsOneOfThemWritten", v2({{1, kOne, oneNew}, {3, kThree, threeNew}}),
         withRecord(kJournal, 1, oneNew), Finding::Pending,
         withRecord(withRecord(kJournal, 1, oneNew), 3, threeNew)},
        // The bytes after a redo record are those of a longer write before it, which it was written over.
        {"LongerThanItsRecord", changed([](std::string& r) { r += std::string(7000, 'x'); }), kJournal,
         Finding::Pending, edited},
        {"SpentRecordIsNot", changed([](std::string& r) { r.replace(0, 8, 8, '\0'); }), kJournal,
         Finding::Spent, kJournal},
        {"EmptyFile", changed([](std::string& r) { r.clear(); }), kJournal, Finding::Unfinished, kJournal},
        {"CutInItsHeader", changed([](std::string& r) { r.resize(20); }), kJournal, Finding::Unfinished,
         kJournal},
        {"CutInItsRecord", changed([](std::string& r) { r.resize(4096); }), kJournal, Finding::Unfinished,
         kJournal},
        {"CutBeforeItsCheck", changed([](std::string& r) { r.pop_back(); }), kJournal, Finding::Unfinished,
         kJournal},
        // A torn write of the redo file: a page of the record new, the rest from the redo record before.
        {"PageOfAnEarlierRecord", changed([=](std::string& r) {
             r.replace(4096, 4096, redoBytes(id + 1, 0, three, {{2, kTwo, other}}), 4096, 4096);
         }),
         kJournal, Finding::Unfinished, kJournal},
        {"TwoIdsWithTheCheckMadeRight", changed([](std::string& r) {
             r[r.size() - 12] ^= 1;
             r = sealed(r);
         }),
         kJournal, Finding::Unfinished, kJournal},
        {"CheckWrong", changed([](std::string& r) { r.back() ^= 1; }), kJournal, Finding::Unfinished,
         kJournal},
        {"NumbersNotAscending", v2({{3, kThree, threeNew}, {1, kOne, oneNew}}), kJournal, Finding::Unfinished,
         kJournal},
        {"RecordNumberZero", v2({{0, kOne, oneNew}}), kJournal, Finding::Unfinished, kJournal},
        // The journal was replaced since (by a deletion): the record belongs to a file that is gone.
        {"JournalReplacedSince", [=](uint64_t inode) { return edit2(inode + 1); }, kJournal,
         Finding::OtherJournal, kJournal},
        {"JournalShorterThanTheWriteFoundIt", edit2, kOne + kTwo, Finding::JournalChanged, kOne + kTwo},
        {"JournalLongerThanTheWriteMakesIt", edit2, kJournal + kAdded, Finding::JournalChanged,
         kJournal + kAdded},
        {"RecordNeitherOldNorNew", edit2, withRecord(kJournal, 2, other), Finding::JournalChanged,
         withRecord(kJournal, 2, other)},
        {"OneByteNeitherOldNorNew", edit2,
         withRecord(kJournal, 2, tornAt(8192, kEdited, kTwo).replace(3000, 1, "#")), Finding::JournalChanged,
         withRecord(kJournal, 2, tornAt(8192, kEdited, kTwo).replace(3000, 1, "#"))},
        // A write of the rating alone writes one sector; the others must be as they were.
        {"OnlyTheRatingIsWritten", v2({{2, kTwo, rated}}), kJournal, Finding::Pending,
         withRecord(kJournal, 2, rated)},
        {"ASectorTheWriteLeavesAloneHasChanged", v2({{2, kTwo, rated}}),
         withRecord(kJournal, 2, std::string(kTwo).replace(100, 1, "#")), Finding::JournalChanged,
         withRecord(kJournal, 2, std::string(kTwo).replace(100, 1, "#"))},
        // A write cut at any byte, such as a file system that splits writes where it likes may leave.
        {"RecordCutInsideASectorIsMadeWhole", edit2,
         withRecord(kJournal, 2, kEdited.substr(0, 2500) + kTwo.substr(2500)), Finding::Pending, edited},
        // The earlier layout, as the program before this one left it.
        {"EarlierLayoutIsWritten", v1(2, kEdited), kJournal, Finding::Pending, edited},
        {"EarlierLayoutAppendIsWritten", v1(4, kAdded), kJournal, Finding::Pending, kJournal + kAdded},
        {"EarlierLayoutPastTheEndIsNot", v1(5, kAdded), kJournal, Finding::JournalChanged, kJournal},
        {"EarlierLayoutLongerThanARecord",
         [=](uint64_t inode) { return redoBytesV1(2, kEdited, inode) + "x"; }, kJournal, Finding::Unfinished,
         kJournal},
        {"EarlierLayoutOffsetNotThatOfItsNumber",
         [=](uint64_t inode) {
             return sealed(redoBytesV1(2, kEdited, inode).replace(12, 8, little(3 * kLength, 8)));
         },
         kJournal, Finding::Unfinished, kJournal},
        {"EarlierLayoutOfAReplacedJournal",
         [=](uint64_t inode) { return redoBytesV1(2, kEdited, inode + 1); }, kJournal, Finding::OtherJournal,
         kJournal},
    };
}

class Replay : public RecordWriteTest, public testing::WithParamInterface<ReplayCase> {};

// What the check is told (judgeRedo) is what the start does (replayRedo), and the judgement changes nothing.
TEST_P(Replay, WritesOnlyWhatItsWriteCouldHaveLeftAndRemovesTheFile) {
    const ReplayCase& c = GetParam();
    writeBytes(journalPath(), c.found);
    const std::string redo = c.redo(inodeOf(journalPath()));
    writeBytes(redoPath(), redo);

    EXPECT_EQ(store::judgeRedo(folder_.path()).finding, c.finding);
    EXPECT_EQ(store::redoIsPending(folder_.path()), c.finding == Finding::Pending);
    EXPECT_EQ(journal(), c.found);
    EXPECT_EQ(readBytes(redoPath()), redo);
    store::replayRedo(folder_.path());
    EXPECT_EQ(journal(), c.after);
    EXPECT_FALSE(fileExists(redoPath()));
}

INSTANTIATE_TEST_SUITE_P(RedoFiles, Replay, testing::ValuesIn(replayCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// --- A sector that a power cut left holding neither its old nor its new bytes. ---

// Bytes no record holds, where the disk was writing when the power went.
std::string garbageIn(std::string bytes, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) bytes[i] = static_cast<char>(0x80 + i % 37);
    return bytes;
}

struct TornCase {
    const char* name;
    std::string before;  // record 2 before the write, and as written
    std::string written;
    std::string found;  // record 2 as the start finds it
    testing_support::PowerBack::Start start;
    Finding finding;
    bool madeWhole;  // else the journal stays as found
};

void PrintTo(const TornCase& c, std::ostream* out) { *out << c.name; }

class TornSector : public RecordWriteTest, public testing::WithParamInterface<TornCase> {};

// Only a power cut in the middle of writing a sector leaves it holding other bytes; so the redo record is
// taken for it only when the machine has started since the journal and the redo file were last changed,
// and the sectors the write leaves alone are as they were.
TEST_P(TornSector, IsMadeWholeOnlyWhenTheMachineStartedSinceTheWrite) {
    const TornCase& c = GetParam();
    writeBytes(journalPath(), kOne + c.before + kThree);
    const std::string redo =
        redoBytes(7, inodeOf(journalPath()), kJournal.size(), {{2, c.before, c.written}});
    const std::string found = kOne + c.found + kThree;
    const testing_support::PowerBack back({{"entries.dat", found}, {"entries.redo", redo}}, folder_.path(),
                                          c.start);
    EXPECT_EQ(store::judgeRedo(folder_.path()).finding, c.finding);
    store::replayRedo(folder_.path());
    EXPECT_EQ(journal(), c.madeWhole ? kOne + c.written + kThree : found);
    EXPECT_FALSE(fileExists(redoPath()));
}

using Start = testing_support::PowerBack::Start;
const std::string kTwoRated = kTwo.substr(0, 6055) + little(4, 2);

INSTANTIATE_TEST_SUITE_P(
    RedoFiles, TornSector,
    testing::Values(
        TornCase{"GarbageAfterANewSectorIsMadeWhole", kTwo, kEdited,
                 garbageIn(tornAt(8192, kEdited, kTwo), 2135, 2647), Start::AfterTheFiles, Finding::Pending,
                 true},
        TornCase{"GarbageInTheOnlySectorWrittenIsMadeWhole", kTwo, kTwoRated, garbageIn(kTwo, 6055, 6057),
                 Start::AfterTheFiles, Finding::Pending, true},
        // The same bytes, but the journal was changed after the machine started: not by the cut write.
        TornCase{"GarbageWrittenSinceTheStartIsLeft", kTwo, kEdited,
                 garbageIn(tornAt(8192, kEdited, kTwo), 2135, 2647), Start::BeforeTheFiles,
                 Finding::JournalChanged, false},
        // A sector the write leaves alone has changed: no cut of this write leaves that, whenever.
        TornCase{"GarbageBesideASectorChangedElsewhereIsLeft", kTwo, kTwoRated,
                 garbageIn(kTwo, 6055, 6057).replace(100, 1, "#"), Start::AfterTheFiles,
                 Finding::JournalChanged, false},
        // A kill leaves only old and new bytes: finished whenever the machine started.
        TornCase{"OldAndNewSinceTheStartIsMadeWhole", kTwo, kEdited, tornAt(8192, kEdited, kTwo),
                 Start::BeforeTheFiles, Finding::Pending, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecordWriteTest, ARedoFileWithoutAJournalMakesNone) {
    writeBytes(redoPath(), redoBytes(1, 1, 0, {{1, "", kEdited}}));
    EXPECT_EQ(store::judgeRedo(folder_.path()).finding, Finding::NoJournal);
    store::replayRedo(folder_.path());
    EXPECT_FALSE(fileExists(journalPath()));
    EXPECT_FALSE(fileExists(redoPath()));
    store::replayRedo(folder_.path());  // and with no redo file, nothing at all
    EXPECT_FALSE(fileExists(journalPath()));
}

// --- A backup restored over a journal whose last write was cut off. ---

ssize_t failJournalPwrite(int fd, const void* buffer, size_t count, off_t offset) {
    std::error_code ignored;
    if (std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ignored).filename() ==
        "entries.dat") {
        errno = EIO;
        return -1;
    }
    return store::realSysCalls().pwrite(fd, buffer, count, offset);
}

struct RestoreCase {
    const char* name;
    int32_t n;           // the record whose write was cut off, its redo record flushed
    std::string backup;  // the journal restored over it
};

void PrintTo(const RestoreCase& c, std::ostream* out) { *out << c.name; }

const std::string kFour = record("Thursday", "The fourth entry.", 4);
const std::string kFive = record("Friday", "The fifth entry.", 5);
const std::string kOldTwo = record("Tuesday", "The second entry, as a backup of last week holds it.", 1);

class RestoreOverACutWrite : public RecordWriteTest, public testing::WithParamInterface<RestoreCase> {};

// The person restores a backup the way a manual would say, `cp backups/DAY/entries.dat .` (the same
// inode) or `rm entries.dat; cp ...` (a new file, to which the file system may well give the same inode
// number again), and starts the program: the journal is the backup, with no entry added or overwritten.
TEST_P(RestoreOverACutWrite, LeavesTheBackupAsItIs) {
    const RestoreCase& c = GetParam();
    const std::string five = kOne + kTwo + kThree + kFour + kFive;
    for (const bool sameFile : {true, false}) {
        SCOPED_TRACE(sameFile ? "cp over the journal" : "rm, then cp");
        writeBytes(journalPath(), five);
        {
            EntryFile file = store::OpenEntryFile(journalPath());
            testing_support::ScopedSysCalls restore;
            store::sysCalls().pwrite = failJournalPwrite;
            EXPECT_THROW(store::WriteEntryRecord(file, c.n, recordOf(kEdited)), store::StoreError);
        }
        ASSERT_TRUE(fileExists(redoPath()));
        if (sameFile) {
            writeBytes(journalPath(), c.backup);
        } else {
            ASSERT_EQ(::unlink(journalPath().c_str()), 0);
            writeBytes(journalPath(), c.backup);
            writeBytes(redoPath(), withInode(readBytes(redoPath()), inodeOf(journalPath())));
        }
        store::replayRedo(folder_.path());
        EXPECT_EQ(journal(), c.backup);
        EXPECT_FALSE(fileExists(redoPath()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Backups, RestoreOverACutWrite,
    testing::Values(RestoreCase{"NoGhostOfRecord5InAJournalOf3", 5, kOne + kOldTwo + kThree},
                    RestoreCase{"RestoredEntry2OfAJournalOf3IsKept", 2, kOne + kOldTwo + kThree},
                    RestoreCase{"RestoredEntry2OfAJournalOf5IsKept", 2,
                                kOne + kOldTwo + kThree + kFour + kFive}),
    [](const auto& info) { return std::string(info.param.name); });

// --- A write touches the sectors whose bytes change, and no other. ---

// Which bytes of entries.dat the pwrites covered.
std::vector<bool> gWritten;
ssize_t notedJournalPwrite(int fd, const void* buffer, size_t count, off_t offset) {
    std::error_code ignored;
    if (std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ignored).filename() ==
        "entries.dat") {
        if (gWritten.size() < offset + count) gWritten.resize(offset + count, false);
        std::fill(gWritten.begin() + offset, gWritten.begin() + static_cast<off_t>(offset + count), true);
    }
    return store::realSysCalls().pwrite(fd, buffer, count, offset);
}

// The bytes of the 512-byte sectors of the journal that hold a byte of record 2 that changes, within the
// record: what a write from `was` to `now` may write, and must.
std::vector<bool> sectorsChanging(const std::string& was, const std::string& now, size_t size) {
    std::vector<bool> bytes(size, false);
    const size_t offset = kLength;
    for (size_t i = 0; i < kLength; ++i) {
        if (was[i] == now[i]) continue;
        const size_t sector = (offset + i) / 512;
        for (size_t at = std::max(sector * 512, offset); at < std::min((sector + 1) * 512, offset + kLength);
             ++at)
            bytes[at] = true;
    }
    return bytes;
}

TEST_F(RecordWriteTest, AWriteAndItsReplayTouchOnlyTheSectorsThatChange) {
    const std::pair<const char*, std::string> cases[] = {
        {"the rating alone", kTwo.substr(0, 6055) + little(4, 2)},
        {"two words apart", std::string(kTwo).replace(60, 3, "two").replace(4000, 4, "four")},
        {"the day and the rating", std::string(kTwo).replace(0, 7, "Friday ").substr(0, 6055) + little(5, 2)},
    };
    for (const auto& [name, now] : cases) {
        SCOPED_TRACE(name);
        const std::vector<bool> expected = sectorsChanging(kTwo, now, kJournal.size());
        for (const bool replayed : {false, true}) {
            SCOPED_TRACE(replayed ? "finished by the next start" : "written");
            writeBytes(journalPath(), kJournal);
            gWritten.clear();
            {
                EntryFile file = store::OpenEntryFile(journalPath());
                testing_support::ScopedSysCalls restore;
                store::sysCalls().pwrite = replayed ? failJournalPwrite : notedJournalPwrite;
                if (replayed) {
                    EXPECT_THROW(store::WriteEntryRecord(file, 2, recordOf(now)), store::StoreError);
                } else {
                    store::WriteEntryRecord(file, 2, recordOf(now));
                }
            }
            if (replayed) {
                testing_support::ScopedSysCalls restore;
                store::sysCalls().pwrite = notedJournalPwrite;
                store::replayRedo(folder_.path());
            }
            gWritten.resize(kJournal.size(), false);
            EXPECT_EQ(gWritten, expected);
            EXPECT_TRUE(journal() == withRecord(kJournal, 2, now));
        }
    }
}

// --- Something other than our file planted as entries.redo. ---

struct Plant {
    const char* name;
    const char* kind;  // as the message names it
    std::function<int(const std::string& at, const std::string& outside)> plant;
};

void PrintTo(const Plant& c, std::ostream* out) { *out << c.name; }

// A file of the person's outside the journal's folder, with its bytes and its times.
struct OutsideFile {
    // Read once, so that the time of its last read is set before the times are taken.
    OutsideFile() {
        writeBytes(path, "A file elsewhere that must stay as it is.\n");
        readBytes(path);
    }
    struct stat now() const {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0);
        return info;
    }
    void expectUntouched(const struct stat& before) const {
        const struct stat after = now();
        EXPECT_EQ(readBytes(path), "A file elsewhere that must stay as it is.\n");
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_size, before.st_size);
        EXPECT_EQ(after.st_nlink, before.st_nlink);
        for (auto time : {&stat::st_mtim, &stat::st_ctim, &stat::st_atim}) {
            EXPECT_EQ((after.*time).tv_sec, (before.*time).tv_sec);
            EXPECT_EQ((after.*time).tv_nsec, (before.*time).tv_nsec);
        }
        EXPECT_FALSE(fileExists(path + ".none")) << "a dangling link was followed";
    }
    MemoryFolder folder;
    std::string path = folder.file("elsewhere.txt");
};

class PlantedRedo : public RecordWriteTest, public testing::WithParamInterface<Plant> {
protected:
    void expectRefused(const std::function<void()>& action, const char* operation) {
        try {
            action();
            ADD_FAILURE() << "no StoreError";
        } catch (const store::StoreError& error) {
            EXPECT_EQ(error.file(), redoPath());
            EXPECT_EQ(error.operation(), operation);
            EXPECT_EQ(error.reason(),
                      std::string("it is ") + GetParam().kind + ", not a regular file, and is left as it is");
        }
    }
    // What was planted is still there, and is still what it was.
    void expectStillPlanted(mode_t type) {
        struct stat info {};
        ASSERT_EQ(::lstat(redoPath().c_str(), &info), 0) << "the planted file is gone";
        EXPECT_EQ(info.st_mode & S_IFMT, type);
    }
    OutsideFile outside_;
};

mode_t typeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0);
    return info.st_mode & S_IFMT;
}

// Planted before the start: the start refuses it, naming it, and so does a write; nothing is written
// through it and the journal is untouched.
TEST_P(PlantedRedo, BeforeTheStartIsRefusedAndNeverWrittenThrough) {
    writeBytes(journalPath(), kJournal);
    ASSERT_EQ(GetParam().plant(redoPath(), outside_.path), 0);
    const mode_t type = typeOf(redoPath());
    const struct stat before = outside_.now();

    EXPECT_EQ(store::judgeRedo(folder_.path()).finding, Finding::NotAFile);
    EXPECT_EQ(store::judgeRedo(folder_.path()).detail, GetParam().kind);
    expectRefused([&] { store::replayRedo(folder_.path()); }, "read");
    {
        EntryFile file = store::OpenEntryFile(journalPath());
        expectRefused([&] { store::WriteEntryRecord(file, 2, recordOf(kEdited)); }, "write");
        store::CloseEntryFile(file);
    }
    EXPECT_EQ(journal(), kJournal);
    expectStillPlanted(type);
    outside_.expectUntouched(before);
}

// Planted while the program runs, between two writes: the second write is refused, naming it; closing
// leaves it be.
TEST_P(PlantedRedo, WhileTheProgramRunsIsRefusedAndNeverWrittenThrough) {
    writeBytes(journalPath(), kJournal);
    EntryFile file = store::OpenEntryFile(journalPath());
    store::WriteEntryRecord(file, 2, recordOf(kEdited));
    ASSERT_EQ(::unlink(redoPath().c_str()), 0);
    ASSERT_EQ(GetParam().plant(redoPath(), outside_.path), 0);
    const mode_t type = typeOf(redoPath());
    const struct stat before = outside_.now();

    expectRefused([&] { store::WriteEntryRecord(file, 3, recordOf(kAdded)); }, "write");
    store::CloseEntryFile(file);
    EXPECT_EQ(journal(), withRecord(kJournal, 2, kEdited));
    expectStillPlanted(type);
    outside_.expectUntouched(before);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PlantedRedo,
    testing::Values(
        Plant{"LinkToAFile", "a symbolic link",
              [](const std::string& at, const std::string& to) { return ::symlink(to.c_str(), at.c_str()); }},
        Plant{"DanglingLink", "a symbolic link",
              [](const std::string& at, const std::string& to) {
                  return ::symlink((to + ".none").c_str(), at.c_str());
              }},
        Plant{"NamedPipe", "a named pipe",
              [](const std::string& at, const std::string&) { return ::mkfifo(at.c_str(), 0600); }},
        Plant{"Folder", "a folder",
              [](const std::string& at, const std::string&) { return ::mkdir(at.c_str(), 0700); }},
        Plant{"HardLinkToAFile", "a second name (a hard link) of a file that has others",
              [](const std::string& at, const std::string& to) { return ::link(to.c_str(), at.c_str()); }}),
    [](const auto& info) { return std::string(info.param.name); });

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
