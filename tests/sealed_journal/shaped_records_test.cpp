// The store's records of another shape, a header and then records of 24,576 bytes, moved as bytes: the
// write of only the sectors that change through the redo file's shaped layout, its replay onto that
// journal only, the count past the header, and the block reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "store/entry_file.h"
#include "store/journal_files.h"
#include "store/record_blocks.h"
#include "store/store_error.h"
#include "tests/support/call_log.h"
#include "tests/support/fault_injection.h"
#include "tests/support/file_bytes.h"
#include "tests/support/memory_folder.h"

namespace {

using testing_support::MemoryFolder;
using testing_support::readBytes;
using testing_support::writeBytes;

const store::JournalLayout& kLayout = store::kSealedJournal;
constexpr size_t kHeader = 4096;
constexpr size_t kRecord = 24576;

std::string recordOf(char fill) { return std::string(kRecord, fill); }

std::string journalOf(const std::string& records) { return std::string(kHeader, 'H') + records; }

const unsigned char* bytesOf(const std::string& s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

class ShapedRecords : public testing::Test {
protected:
    std::string path() const { return folder_.file(kLayout.name); }
    std::string journal() const { return readBytes(path()); }
    MemoryFolder folder_;
};

// One changed byte costs one sector in the journal and its old and new bytes in the redo record, as in
// the plain journal; the header is never written.
TEST_F(ShapedRecords, WritesOnlyTheSectorThatChanges) {
    writeBytes(path(), journalOf(recordOf('a') + recordOf('b') + recordOf('c')));
    store::EntryFile file = store::OpenEntryFile(path(), kLayout);
    EXPECT_EQ(store::CountEntries(file), 3);
    std::string changed = recordOf('b');
    changed[5000] = 'B';
    std::vector<std::string> log;
    {
        testing_support::CallLog calls(folder_.path());
        store::WriteRecordBytes(file, 2, bytesOf(changed));
        log = calls.take();
    }
    std::vector<std::string> journalWrites;
    std::copy_if(log.begin(), log.end(), std::back_inserter(journalWrites),
                 [](const std::string& line) { return line.rfind("pwrite entries.sealed ", 0) == 0; });
    const size_t sector = (kHeader + kRecord + 5000) / 512 * 512;
    EXPECT_EQ(journalWrites, std::vector<std::string>{"pwrite entries.sealed @" + std::to_string(sector)});
    EXPECT_EQ(journal(), journalOf(recordOf('a') + changed + recordOf('c')));
    // The redo record: its header naming the shape (56 bytes), one entry (16) with one sector old and new,
    // and its trailer (12).
    EXPECT_EQ(readBytes(folder_.file(kLayout.redoName)).size(), 56u + 16 + 2 * 512 + 12);
    store::CloseEntryFile(file);
    EXPECT_FALSE(testing_support::fileExists(folder_.file(kLayout.redoName)));
    EXPECT_FALSE(testing_support::fileExists(folder_.file(store::kRedoName)));
}

// A write cut after its redo record was flushed is finished by that journal's own start, and by no other
// journal's: a plain redo record put in its place is not taken for one of this shape.
TEST_F(ShapedRecords, ReplaysACutWriteOntoItsOwnJournalOnly) {
    const std::string written = recordOf('n');
    // The first call of the write that fails once its redo record is flushed: the journal's own pwrite.
    int failAt = 0;
    for (int k = 1; k < 20 && failAt == 0; ++k) {
        writeBytes(path(), journalOf(recordOf('a') + recordOf('b')));
        store::EntryFile file = store::OpenEntryFile(path(), kLayout);
        try {
            const testing_support::FailNthCall fail(k);
            store::WriteRecordBytes(file, 2, bytesOf(written));
        } catch (const store::StoreError& error) {
            if (error.file() == path() &&
                store::judgeRedo(folder_.path(), kLayout).finding == store::RedoVerdict::Finding::Pending)
                failAt = k;
        }
    }
    ASSERT_NE(failAt, 0) << "no call of the write left a pending redo record";
    const std::string redo = readBytes(folder_.file(kLayout.redoName));
    EXPECT_EQ(redo.substr(0, 8), "WJREDO03");

    // The plain journal's start looks at its own redo file only.
    store::replayRedo(folder_.path());
    EXPECT_TRUE(journal() == journalOf(recordOf('a') + recordOf('b')));
    store::replayRedo(folder_.path(), kLayout);
    EXPECT_TRUE(journal() == journalOf(recordOf('a') + written));
    EXPECT_FALSE(testing_support::fileExists(folder_.file(kLayout.redoName)));

    // The same redo record in the plain layout's place beside a plain journal, and a plain one in the
    // sealed journal's place: neither is whole for the journal it lies beside.
    writeBytes(folder_.file(store::kJournalName), std::string(3 * store::kEntryRecordLength, ' '));
    writeBytes(folder_.file(store::kRedoName), redo);
    EXPECT_EQ(store::judgeRedo(folder_.path()).finding, store::RedoVerdict::Finding::Unfinished);
    std::string plain = redo;
    plain.replace(0, 8, "WJREDO02");
    writeBytes(folder_.file(kLayout.redoName), plain);
    EXPECT_EQ(store::judgeRedo(folder_.path(), kLayout).finding, store::RedoVerdict::Finding::Unfinished);
}

// The count and the block reads start after the header; a record the file ends inside reads as zeros
// past its end, and a header alone counts as the one entry a journal always has.
TEST_F(ShapedRecords, CountsAndReadsPastTheHeader) {
    struct Case {
        const char* name;
        size_t length;  // of the file, header included
        int32_t count;
    };
    const std::string full = journalOf(recordOf('a') + recordOf('b') + recordOf('c'));
    for (const Case& c : {Case{"the header alone", kHeader, 1}, Case{"three records", full.size(), 3},
                          Case{"the last cut short of half", full.size() - kRecord / 2 - 1, 2},
                          Case{"the last cut past half", full.size() - kRecord / 2 + 1, 3}}) {
        SCOPED_TRACE(c.name);
        writeBytes(path(), full.substr(0, c.length));
        store::EntryFile file = store::OpenEntryFile(path(), kLayout);
        EXPECT_EQ(store::CountEntries(file), c.count);
        store::RecordBlockReader reader(file, 1, 3);
        std::string read;
        while (const unsigned char* bytes = reader.next())
            read.append(reinterpret_cast<const char*>(bytes), kRecord);
        std::string expected = full.substr(kHeader, c.length - kHeader);
        expected.resize(3 * kRecord, '\0');
        EXPECT_TRUE(read == expected);
        store::CloseEntryFile(file);
    }
}

}  // namespace
