#include "store/journal_rebuild.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

#include "store/entry_record.h"
#include "store/file_io.h"
#include "store/store_error.h"
#include "store/sys_calls.h"

namespace store {
namespace {

// Copies byte ranges of the journal into the scratch file through one buffer of a megabyte: plain reads
// and writes move the bytes at the disk's speed from any offset, where the kernel's own copy between
// files (copy_file_range) goes through the page cache in pieces whenever the offsets are not on page
// boundaries, as a range after a deleted record never is.
class BlockCopier {
public:
    BlockCopier(int fromFd, const std::string& fromPath, int toFd, const std::string& toPath,
                const RecordShape& shape)
        : shape_(shape),
          fromFd_(fromFd),
          fromPath_(fromPath),
          toFd_(toFd),
          toPath_(toPath),
          block_(kBlock),
          writeback_(toFd) {}

    // Copies `count` bytes at `fromOffset` to `toOffset`, which lies on a record boundary. Where the
    // journal ends before (a record it holds only in part or not at all), the rest is written as the
    // empty entry's bytes, as a record-by-record copy would write it; in a journal of another shape as
    // zeros, a record that opens as nothing, as it read before.
    void copy(int64_t fromOffset, int64_t toOffset, int64_t count) {
        const int64_t copied =
            copyRange(fromFd_, fromPath_, fromOffset, toFd_, toPath_, toOffset, count, block_, writeback_);
        if (copied < count) writeFill(toOffset + copied, count - copied);
    }

private:
    static constexpr size_t kBlock = size_t{1} << 20;

    void writeFill(int64_t toOffset, int64_t count) {
        if (!shape_.isPlain()) {
            const std::vector<unsigned char> zeros(static_cast<size_t>(count));
            writeAt(toFd_, toPath_, zeros.data(), zeros.size(), toOffset);
            return;
        }
        EntryBytes empty;
        encodeEntryRecord(EntryRecord{}, empty);
        std::vector<unsigned char> fill(static_cast<size_t>(count));
        for (size_t i = 0; i < fill.size(); ++i)
            fill[i] = empty[static_cast<size_t>(toOffset + static_cast<int64_t>(i)) % kEntryRecordLength];
        writeAt(toFd_, toPath_, fill.data(), fill.size(), toOffset);
    }

    RecordShape shape_;
    int fromFd_;
    const std::string& fromPath_;
    int toFd_;
    const std::string& toPath_;
    std::vector<unsigned char> block_;
    EarlyWriteback writeback_;
};

}  // namespace

RetiredJournal rebuildJournalWithout(EntryFile& journal, const std::string& folder, int32_t entryCount,
                                     int32_t skipped) {
    const JournalLayout layout = journal.layout();
    const RecordShape& shape = layout.shape;
    const std::string journalPath = pathIn(folder, layout.name);
    const std::string scratchPath = pathIn(folder, layout.scratchName);

    // A handle of its own on the journal, for reading only: the copy reads through it, and it keeps the
    // file's blocks from being freed inside the rename below, while the person waits.
    const int oldFd = openForReading(journalPath);
    RetiredJournal old(oldFd);
    // A leftover of a deletion that stopped before its rename: the copy always starts from an empty file,
    // and one made for this deletion alone, which no other program can be writing into as well.
    if (isPresent(folder, layout.scratchName)) removeFile(scratchPath);
    int scratch = openNewFile(scratchPath);
    try {
        // The records before and after the one deleted, in two ranges. Only the counted records are
        // copied, so a damaged tail of less than half a record stays behind and the new file ends at a
        // record boundary. The first range starts at byte 0, so a header before the records goes with it.
        const int64_t before = shape.offsetOf(skipped);
        const int64_t after = int64_t{entryCount - skipped} * shape.recordLength;
        BlockCopier copier(oldFd, journalPath, scratch, scratchPath, shape);
        copier.copy(0, 0, before);
        copier.copy(shape.offsetOf(skipped + 1), before, after);

        // The copy must be on disk before its name can stand for the journal, or a crash just after the
        // rename could leave an entries.dat that is short or full of holes.
        syncFile(scratch, scratchPath);
        CloseEntryFile(journal);
        closeFile(std::exchange(scratch, -1), scratchPath);
        renameFile(scratchPath, journalPath);
    } catch (...) {
        // The journal still stands as it was; a partial copy would only hold the disk's space.
        if (scratch >= 0) sysCalls().close(scratch);
        sysCalls().unlink(scratchPath.c_str());
        throw;
    }
    syncFolder(folder);
    journal = OpenEntryFile(journalPath, layout);
    return old;
}

bool recoverJournal(const std::string& folder) {
    if (isPresent(folder, kJournalName) || !isPresent(folder, kScratchName)) return false;
    // Only a plain file can have been the copy: a link renamed into the journal's place would have the
    // journal written wherever it points. One that is not is refused by name, and stays as it is.
    const std::string scratchPath = pathIn(folder, kScratchName);
    const int scratch = openForReading(scratchPath);
    if (scratch >= 0) closeFile(scratch, scratchPath);
    renameFile(scratchPath, pathIn(folder, kJournalName));
    syncFolder(folder);
    return true;
}

}  // namespace store
