// Writes of one record and of many: a power cut at every call of the system-call table, with the writes
// not yet flushed dropped, kept or torn at pages, leaves every record old or new after the next start; a
// batch flushes twice a block and leaves the file as the writes one by one leave it.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "store/entry_file.h"
#include "store/journal_rebuild.h"
#include "store/store_error.h"
#include "tests/support/call_log.h"
#include "tests/support/file_bytes.h"
#include "tests/support/memory_folder.h"
#include "tests/support/power_cut.h"
#include "tests/support/temp_folder.h"

namespace {

using store::EntryFile;
using store::EntryRecord;
using testing_support::MemoryFolder;
using testing_support::PowerCut;
using testing_support::readBytes;
using testing_support::recordOf;
using testing_support::withRecord;
using testing_support::writeBytes;

constexpr size_t kLength = 6057;

// Version v of record n, its text different from every other version's in every page of the record.
std::string version(int32_t n, int v) {
    const std::string line = "record " + std::to_string(n) + ", version " + std::to_string(v);
    std::string text;
    while (text.size() < 6000) text += line + "\r\n";
    return testing_support::recordBytes("Day " + std::to_string(v), "March 05, 2026", text,
                                        static_cast<int16_t>(v % 6));
}

std::string journalOf(int32_t records) {
    std::string bytes;
    for (int32_t n = 1; n <= records; ++n) bytes += version(n, 0);
    return bytes;
}

// --- A power cut at every call. ---

struct CutCase {
    const char* name;
    int32_t records;    // the journal before: records 1 to this, version 0
    bool earlierWrite;  // the handle wrote record 1 once before the cut could come
    bool batch;         // the writes go as one WriteEntryRecords, else one WriteEntryRecord each
    std::vector<std::vector<int32_t>> blocks;  // the records written (as version 1), in the blocks they make
};

void PrintTo(const CutCase& c, std::ostream* out) { *out << c.name; }

class PowerCutAtEveryCall : public testing::TestWithParam<CutCase> {
protected:
    // The journal before the writes under test, and the writes.
    std::string before() const {
        std::string bytes = journalOf(GetParam().records);
        if (GetParam().earlierWrite) bytes = withRecord(bytes, 1, version(1, 9));
        return bytes;
    }

    void write(EntryFile& file) const {
        const CutCase& c = GetParam();
        std::vector<store::NumberedEntry> all;
        for (const auto& block : c.blocks) {
            for (int32_t n : block) all.push_back({n, recordOf(version(n, 1))});
        }
        if (c.batch) {
            store::WriteEntryRecords(file, all);
        } else {
            for (const auto& entry : all) store::WriteEntryRecord(file, entry.number, entry.record);
        }
    }

    // Runs the writes and the close with the cut before call `cutAt`, then for each disk the cut can leave
    // the start's recovery on it, and checks what that leaves. Gives back the number of calls.
    int cutAndStart(int cutAt) {
        MemoryFolder live;
        writeBytes(live.file("entries.dat"), journalOf(GetParam().records));
        std::optional<EntryFile> file = store::OpenEntryFile(live.file("entries.dat"));
        if (GetParam().earlierWrite) store::WriteEntryRecord(*file, 1, recordOf(version(1, 9)));
        std::vector<std::pair<std::string, PowerCut::Disk>> disks;
        int calls = 0;
        {
            PowerCut cut(live.path(), cutAt);
            write(*file);
            store::CloseEntryFile(*file);
            file.reset();
            cut.takePicture();
            calls = cut.calls();
            for (const auto& [name, keep] : PowerCut::choices(static_cast<unsigned>(cutAt))) {
                for (const bool namesKept : {false, true}) {
                    disks.emplace_back(name + (namesKept ? ", names as left" : ", names as flushed"),
                                       cut.disk(keep, namesKept));
                }
            }
        }
        if (cutAt == 0) return calls;
        for (const auto& [how, files] : disks) {
            SCOPED_TRACE(how);
            PowerCut::materialize(files, live.path());
            const store::RedoVerdict verdict = store::judgeRedo(live.path());
            SCOPED_TRACE("the start finds " + std::to_string(static_cast<int>(verdict.finding)) + " " +
                         verdict.detail);
            EXPECT_NO_THROW(store::replayRedo(live.path()));
            EXPECT_FALSE(testing_support::fileExists(live.file("entries.redo")));
            expectOldOrNew(readBytes(live.file("entries.dat")));
            if (HasFailure()) break;
        }
        return calls;
    }

    // After the start's recovery: every record its old or its new version, whole; and a block's records
    // new only once every block before it is all new, since each block's journal is flushed before the next
    // block's redo record is written.
    void expectOldOrNew(const std::string& journal) const {
        const CutCase& c = GetParam();
        const std::string old = before();
        ASSERT_EQ(journal.size() % kLength, 0u) << journal.size() << " bytes";
        const auto count = static_cast<int32_t>(journal.size() / kLength);
        ASSERT_GE(journal.size(), old.size());
        auto recordIn = [&](int32_t n) {
            return journal.substr(static_cast<size_t>(n - 1) * kLength, kLength);
        };
        int lastNew = -1;
        std::vector<bool> allNew;
        for (size_t b = 0; b < c.blocks.size(); ++b) {
            bool every = true;
            for (int32_t n : c.blocks[b]) {
                const bool isNew = n <= count && recordIn(n) == version(n, 1);
                if (isNew) lastNew = static_cast<int>(b);
                every = every && isNew;
            }
            allNew.push_back(every);
        }
        for (int32_t n = 1; n <= count; ++n) {
            const std::string now = recordIn(n);
            const bool written = std::any_of(c.blocks.begin(), c.blocks.end(), [&](const auto& block) {
                return std::find(block.begin(), block.end(), n) != block.end();
            });
            const bool isOld = static_cast<size_t>(n) * kLength <= old.size() &&
                               now == old.substr(static_cast<size_t>(n - 1) * kLength, kLength);
            EXPECT_TRUE(isOld || (written && now == version(n, 1))) << "record " << n << " is torn or stray";
        }
        for (int b = 0; b < lastNew; ++b) EXPECT_TRUE(allNew[static_cast<size_t>(b)]) << "block " << b;
    }
};

TEST_P(PowerCutAtEveryCall, LeavesEveryRecordOldOrNewAfterTheNextStart) {
    const int calls = cutAndStart(0);
    ASSERT_GT(calls, 8);
    for (int cutAt = 1; cutAt <= calls + 1 && !HasFailure(); ++cutAt) {
        SCOPED_TRACE("the power goes before call " + std::to_string(cutAt) + " of " + std::to_string(calls));
        cutAndStart(cutAt);
    }
}

INSTANTIATE_TEST_SUITE_P(Writes, PowerCutAtEveryCall,
                         testing::Values(CutCase{"FirstWriteOfAHandle", 3, false, false, {{2}}},
                                         CutCase{"LaterWrite", 3, true, false, {{2}}},
                                         CutCase{"Append", 3, true, false, {{4}}},
                                         CutCase{"TwoWritesInARow", 3, false, false, {{2}, {3}}},
                                         CutCase{"BatchOfOneBlock", 6, false, true, {{1, 3, 5}}},
                                         // A number below the one before starts a new block.
                                         CutCase{"BatchOfTwoBlocks", 6, true, true, {{2, 4, 6}, {1, 3}}},
                                         CutCase{"BatchWithAppends", 6, false, true, {{2, 7, 8}}}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- The batch itself. ---

// Some 3,600 records that change all through, 12 KiB of redo record each: three blocks of up to 16 MiB,
// each a redo record flushed, the records in place, one flush of the journal; the folder flushed once, for
// the redo file's name. The file ends byte for byte as the
// writes one by one leave it.
TEST(BatchWrite, FlushesTwiceABlockAndLeavesWhatTheWritesOneByOneLeave) {
    constexpr int32_t kRecords = 4000;
    MemoryFolder batch;
    MemoryFolder single;
    const std::string start = journalOf(kRecords);
    writeBytes(batch.file("entries.dat"), start);
    writeBytes(single.file("entries.dat"), start);
    std::vector<store::NumberedEntry> records;
    for (int32_t n = 1; n <= kRecords + 2; ++n) {
        // Every tenth record unchanged, and two appended at the end.
        records.push_back({n, recordOf(n % 10 == 0 && n <= kRecords ? version(n, 0) : version(n, 1))});
    }

    EntryFile file = store::OpenEntryFile(batch.file("entries.dat"));
    std::vector<std::string> calls;
    {
        testing_support::CallLog log(batch.path());
        store::WriteEntryRecords(file, records);
        calls = log.take();
    }
    store::CloseEntryFile(file);
    auto countOf = [&](const std::string& call) { return std::count(calls.begin(), calls.end(), call); };
    EXPECT_EQ(countOf("fdatasync entries.redo"), 3);
    EXPECT_EQ(countOf("fdatasync entries.dat"), 3);
    EXPECT_EQ(countOf("fsync <folder>"), 1);
    EXPECT_EQ(countOf("pwrite entries.redo @0"), 6);  // three redo records and three spent marks
    EXPECT_FALSE(testing_support::fileExists(batch.file("entries.redo")));

    EntryFile one = store::OpenEntryFile(single.file("entries.dat"));
    for (const auto& r : records) store::WriteEntryRecord(one, r.number, r.record);
    store::CloseEntryFile(one);
    EXPECT_TRUE(readBytes(batch.file("entries.dat")) == readBytes(single.file("entries.dat")));
}

TEST(BatchWrite, RecordsTheFileHoldsAlreadyCostOneReadEach) {
    MemoryFolder folder;
    writeBytes(folder.file("entries.dat"), journalOf(4));
    EntryFile file = store::OpenEntryFile(folder.file("entries.dat"));
    std::vector<store::NumberedEntry> records;
    for (int32_t n = 1; n <= 4; ++n) records.push_back({n, recordOf(version(n, 0))});
    testing_support::CallLog log(folder.path());
    store::WriteEntryRecords(file, records);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"pread entries.dat @0", "pread entries.dat @6057",
                                                    "pread entries.dat @12114", "pread entries.dat @18171"}));
    store::CloseEntryFile(file);
    EXPECT_EQ(readBytes(folder.file("entries.dat")), journalOf(4));
}

// The same record twice in one batch: the second version is looked at only after the first is written,
// so the file ends with the second, as the writes one by one leave it.
TEST(BatchWrite, ARecordTwiceEndsAsItsLastVersion) {
    MemoryFolder folder;
    writeBytes(folder.file("entries.dat"), journalOf(3));
    EntryFile file = store::OpenEntryFile(folder.file("entries.dat"));
    const std::vector<store::NumberedEntry> records = {
        {2, recordOf(version(2, 1))}, {2, recordOf(version(2, 0))}, {3, recordOf(version(3, 1))}};
    store::WriteEntryRecords(file, records);
    store::CloseEntryFile(file);
    EXPECT_TRUE(readBytes(folder.file("entries.dat")) == withRecord(journalOf(3), 3, version(3, 1)));
}

}  // namespace
