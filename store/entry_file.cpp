#include "store/entry_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "store/file_io.h"
#include "store/journal_files.h"
#include "store/store_error.h"
#include "store/sys_calls.h"

namespace store {
namespace {

std::string redoPathFor(const EntryFile& file) {
    return pathIn(folderOf(file.path()), file.layout().redoName);
}

// Starts a redo block for the journal as it stands now.
void startBlock(const EntryFile& file, RedoBlock& block) {
    struct stat info {};
    if (sysCalls().fstat(file.fd(), &info) != 0) failWithErrno(file.path(), "read the length of");
    block.start(static_cast<uint64_t>(info.st_ino), static_cast<int64_t>(info.st_size), file.shape());
}

}  // namespace

EntryFile::EntryFile(EntryFile&& other) noexcept
    : RecordFile(std::move(other)),
      layout_(other.layout_),
      redoInode_(std::exchange(other.redoInode_, 0)),
      redoLive_(std::exchange(other.redoLive_, false)) {}

EntryFile& EntryFile::operator=(EntryFile&& other) noexcept {
    if (this != &other) {
        removeRedo(false);
        RecordFile::operator=(std::move(other));
        layout_ = other.layout_;
        redoInode_ = std::exchange(other.redoInode_, 0);
        redoLive_ = std::exchange(other.redoLive_, false);
    }
    return *this;
}

EntryFile::~EntryFile() {
    // The record file closes itself after this.
    removeRedo(false);
}

void EntryFile::writeBlock(RedoBlock& block) {
    const std::vector<unsigned char>& redo = block.seal();
    const std::string redoPath = redoPathFor(*this);
    int redoFd = -1;
    bool redone = false;
    try {
        uint64_t inode = 0;
        redoFd = openRedoFile(redoPath, true, "write", &inode);
        redoLive_ = true;
        writeAt(redoFd, redoPath, redo.data(), redo.size(), 0);
        syncData(redoFd, redoPath);
        // A file's flush does not make its name durable; the journal may only depend on the redo file
        // once both are on the disk.
        if (inode != redoInode_) {
            syncFolder(folderOf(path()));
            redoInode_ = inode;
        }
        redone = true;
    } catch (const StoreError& error) {
        // The file at the redo file's name is no longer the one this handle wrote, if it ever was.
        if (redoFd < 0) redoInode_ = 0;
        // Nothing of the journal has been touched; the redo record must not be taken for a whole one.
        if (redoFd >= 0) {
            if (spendRedo(redoFd)) redoLive_ = false;
            sysCalls().close(std::exchange(redoFd, -1));
        }
        if (error.errorNumber() != ENOSPC && error.errorNumber() != EDQUOT) throw;
        // No room for the redo record: records written without one are still better than texts lost.
        // The redo file goes, to give back its room, and the folder is flushed so that no older redo
        // record can come back in its place.
        redoLive_ = false;
        redoInode_ = 0;
        sysCalls().unlink(redoPath.c_str());
        try {
            syncFolder(folderOf(path()));
        } catch (const StoreError&) {
        }
    }

    const int64_t lengthBefore = block.journalLength();
    // The numbers ascend, so the first record tells whether every one of them lies past the old end.
    const bool onlyAppends = shape().offsetOf(block.firstNumber()) >= lengthBefore;
    try {
        // Only the sectors that change: the others hold their new bytes already.
        for (const RedoBlock::Piece& piece : block.pieces()) {
            writeAt(fd(), path(), block.bytes().data() + piece.at, piece.length, piece.journalOffset);
        }
        syncData(fd(), path());
    } catch (const StoreError&) {
        // An overwrite that failed keeps its redo record, which the next start writes whole. Appends go
        // back to the length before, so that neither a part of a record nor, later, a record the user
        // was told was not written appears at the end; the cut is flushed before the redo record is
        // spent, and the spent mark too, or a power cut could bring back the records.
        if (onlyAppends) {
            try {
                truncateFile(fd(), path(), lengthBefore);
                syncData(fd(), path());
                if (redone && spendRedo(redoFd)) {
                    syncData(redoFd, redoPath);
                    redoLive_ = false;
                }
            } catch (const StoreError&) {
            }
        }
        if (redoFd >= 0) sysCalls().close(redoFd);
        throw;
    }
    if (redone) {
        // A failure here costs nothing: the records are in the journal and on the disk, and a redo record
        // not marked spent only writes them again, unchanged, at the next start.
        redoLive_ = false;
        spendRedo(redoFd);
        sysCalls().close(redoFd);
    }
}

void EntryFile::removeRedo(bool report) {
    if (redoInode_ == 0 || redoLive_) return;
    const uint64_t ours = std::exchange(redoInode_, 0);
    const std::string redoPath = redoPathFor(*this);
    // Only the file this handle wrote is removed: whatever was put there in its place since stays, and so
    // does a file that cannot even be looked at. The inode tells ours, so another name of it does not
    // matter here: only this name goes.
    CheckedOpen redo;
    try {
        redo = tryOpenChecked(AT_FDCWD, redoPath, redoPath, O_RDONLY, "delete", OtherNames::Allowed);
    } catch (const StoreError&) {
        return;
    }
    if (redo.fd < 0) return;
    sysCalls().close(redo.fd);
    if (redo.inode != ours) return;
    // Not flushed: a redo file that comes back after a power cut only writes its records again onto the
    // same journal. A deletion, the one thing that moves records, closes the journal first and flushes
    // the folder after its rename, which makes this removal durable before the new journal stands.
    if (sysCalls().unlink(redoPath.c_str()) != 0 && errno != ENOENT && report)
        failWithErrno(redoPath, "delete");
}

int32_t EntryFile::count() const { return shape().countOf(fileLength(fd(), path())); }

EntryFile OpenEntryFile(const std::string& path) { return OpenEntryFile(path, kPlainJournal); }

EntryFile OpenEntryFile(const std::string& path, const JournalLayout& layout) {
    EntryFile file(layout);
    file.open(path);
    return file;
}

size_t ReadRecordBytes(EntryFile& file, int32_t n, unsigned char* bytes) {
    return readAt(file.fd(), file.path(), bytes, static_cast<size_t>(file.shape().recordLength),
                  file.shape().offsetOf(n));
}

void WriteRecordBytes(EntryFile& file, int32_t n, const unsigned char* bytes) {
    const auto length = static_cast<size_t>(file.shape().recordLength);
    std::vector<unsigned char> held(length);
    const size_t present = ReadRecordBytes(file, n, held.data());
    if (present == length && std::equal(held.begin(), held.end(), bytes)) return;
    RedoBlock block;
    startBlock(file, block);
    block.add(n, held.data(), present, bytes);
    file.writeBlock(block);
}

void ReadEntryRecord(EntryFile& file, int32_t n, EntryRecord& record) {
    // Start from the empty entry's bytes, so that whatever the file does not hold reads as fill.
    EntryBytes bytes;
    encodeEntryRecord(EntryRecord{}, bytes);
    readAt(file.fd(), file.path(), bytes.data(), bytes.size(), recordOffset(n));
    record = decodeEntryRecord(bytes);
}

void WriteEntryRecord(EntryFile& file, int32_t n, const EntryRecord& record) {
    EntryBytes bytes;
    encodeEntryRecord(record, bytes);
    // One read from the page cache spares a write and two flushes whenever the record is unchanged, as
    // it is on every step through the journal. A record the file holds only in part is written whole.
    EntryBytes held;
    const size_t present = readAt(file.fd(), file.path(), held.data(), held.size(), recordOffset(n));
    if (present == held.size() && held == bytes) return;
    RedoBlock block;
    startBlock(file, block);
    block.add(n, held.data(), present, bytes);
    file.writeBlock(block);
}

void EntryRecordBatch::makeRoomFor(int32_t n) {
    // A record already in the block is written with it before its next version is looked at.
    if (started_ && (block_.full() || n <= block_.lastNumber())) {
        file_.writeBlock(block_);
        started_ = false;
    }
}

void EntryRecordBatch::addBytes(int32_t n, const unsigned char* bytes, const unsigned char* held) {
    makeRoomFor(n);
    const auto length = static_cast<size_t>(file_.shape().recordLength);
    if (std::equal(bytes, bytes + length, held)) return;
    if (!started_) {
        startBlock(file_, block_);
        started_ = true;
    }
    block_.add(n, held, length, bytes);
}

void EntryRecordBatch::addBytes(int32_t n, const unsigned char* bytes) {
    makeRoomFor(n);
    const size_t present = ReadRecordBytes(file_, n, held_.data());
    if (present == held_.size() && std::equal(held_.begin(), held_.end(), bytes)) return;
    if (!started_) {
        startBlock(file_, block_);
        started_ = true;
    }
    block_.add(n, held_.data(), present, bytes);
}

void EntryRecordBatch::add(int32_t n, const EntryRecord& record) {
    makeRoomFor(n);
    encodeEntryRecord(record, bytes_);
    const size_t present = readAt(file_.fd(), file_.path(), held_.data(), held_.size(), recordOffset(n));
    if (present == held_.size() && std::equal(held_.begin(), held_.end(), bytes_.begin())) return;
    if (!started_) {
        startBlock(file_, block_);
        started_ = true;
    }
    block_.add(n, held_.data(), present, bytes_);
}

void EntryRecordBatch::finish() {
    if (!started_) return;
    started_ = false;
    file_.writeBlock(block_);
}

void WriteEntryRecords(EntryFile& file, std::span<const NumberedEntry> records) {
    EntryRecordBatch batch(file);
    for (const NumberedEntry& entry : records) batch.add(entry.number, entry.record);
    batch.finish();
}

void CloseEntryFile(EntryFile& file) {
    file.close();
    file.removeRedo(true);
}

int32_t CountEntries(const EntryFile& file) {
    const int32_t count = file.count();
    return count == 0 ? 1 : count;
}

}  // namespace store
