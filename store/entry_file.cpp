#include "store/entry_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include "store/file_io.h"
#include "store/journal_rebuild.h"
#include "store/store_error.h"
#include "store/sys_calls.h"

namespace store {
namespace {

// The redo file's layout; entry_file.h describes it.
constexpr char kRedoMagic[] = "WJREDO01";
constexpr size_t kMagicLength = 8;
constexpr size_t kRedoNumberAt = 8;
constexpr size_t kRedoOffsetAt = 12;
constexpr size_t kRedoInodeAt = 20;
constexpr size_t kRedoRecordAt = 28;
constexpr size_t kRedoCheckAt = kRedoRecordAt + kEntryRecordLength;
constexpr size_t kRedoLength = kRedoCheckAt + 4;

using RedoBytes = std::array<unsigned char, kRedoLength>;

constexpr std::array<uint32_t, 256> crcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

uint32_t crc32(const unsigned char* bytes, size_t count) {
    static constexpr std::array<uint32_t, 256> kTable = crcTable();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < count; ++i) c = kTable[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void putLittle(unsigned char* at, uint64_t value, size_t size) {
    for (size_t i = 0; i < size; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

uint64_t getLittle(const unsigned char* at, size_t size) {
    uint64_t value = 0;
    for (size_t i = 0; i < size; ++i) value |= uint64_t{at[i]} << (8 * i);
    return value;
}

int64_t recordOffset(int32_t n) { return static_cast<int64_t>(n - 1) * kEntryRecordLength; }

std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string redoPathFor(const std::string& journalPath) { return pathIn(folderOf(journalPath), kRedoName); }

uint64_t inodeOf(int fd, const std::string& path) {
    struct stat info {};
    if (sysCalls().fstat(fd, &info) != 0) {
        const int error = errno;
        throw StoreError(path, "read the length of", error);
    }
    return static_cast<uint64_t>(info.st_ino);
}

// Marks the redo record spent: a few bytes into the page cache, not flushed. Should the mark not reach
// the disk, the record is written again at the next start, onto the bytes it already left there.
bool spendRedo(int fd) {
    static constexpr unsigned char kSpent[kMagicLength] = {};
    return sysCalls().pwrite(fd, kSpent, kMagicLength, 0) == static_cast<ssize_t>(kMagicLength);
}

}  // namespace

EntryFile::EntryFile(EntryFile&& other) noexcept
    : RecordFile(std::move(other)),
      redoFd_(std::exchange(other.redoFd_, -1)),
      redoLive_(std::exchange(other.redoLive_, false)),
      inode_(other.inode_) {}

EntryFile& EntryFile::operator=(EntryFile&& other) noexcept {
    if (this != &other) {
        closeRedo(false);
        RecordFile::operator=(std::move(other));
        redoFd_ = std::exchange(other.redoFd_, -1);
        redoLive_ = std::exchange(other.redoLive_, false);
        inode_ = other.inode_;
    }
    return *this;
}

EntryFile::~EntryFile() {
    // The record file closes itself after this.
    closeRedo(false);
}

bool EntryFile::writeRedo(int32_t n, int64_t offset, const EntryBytes& bytes) {
    RedoBytes redo;
    std::memcpy(redo.data(), kRedoMagic, kMagicLength);
    putLittle(redo.data() + kRedoNumberAt, static_cast<uint32_t>(n), 4);
    putLittle(redo.data() + kRedoOffsetAt, static_cast<uint64_t>(offset), 8);
    std::memcpy(redo.data() + kRedoRecordAt, bytes.data(), bytes.size());

    const std::string redoPath = redoPathFor(path());
    try {
        bool created = false;
        if (redoFd_ < 0) {
            inode_ = inodeOf(fd(), path());
            redoFd_ = openFile(redoPath);
            created = true;
        }
        putLittle(redo.data() + kRedoInodeAt, inode_, 8);
        putLittle(redo.data() + kRedoCheckAt, crc32(redo.data(), kRedoCheckAt), 4);
        redoLive_ = true;
        writeAt(redoFd_, redoPath, redo.data(), redo.size(), 0);
        syncData(redoFd_, redoPath);
        // A file's flush does not make its name durable; the journal may only depend on the redo file
        // once both are on the disk.
        if (created) syncFolder(folderOf(path()));
        return true;
    } catch (const StoreError& error) {
        // Nothing of the journal has been touched; the redo record must not be taken for a whole one.
        if (redoFd_ >= 0 && spendRedo(redoFd_)) redoLive_ = false;
        if (error.errorNumber() != ENOSPC && error.errorNumber() != EDQUOT) throw;
        // No room for the redo record: a record written without one is still better than a text lost.
        // The redo file goes, to give back its room, and the folder is flushed so that no older redo
        // record can come back in its place.
        if (redoFd_ >= 0) sysCalls().close(std::exchange(redoFd_, -1));
        redoLive_ = false;
        sysCalls().unlink(redoPath.c_str());
        try {
            syncFolder(folderOf(path()));
        } catch (const StoreError&) {
        }
        return false;
    }
}

void EntryFile::redoApplied() {
    redoLive_ = false;
    // A failure here costs nothing: the record is in the journal and on the disk, and a redo record not
    // marked spent only writes it again, unchanged, at the next start.
    spendRedo(redoFd_);
}

void EntryFile::closeRedo(bool report) {
    if (redoFd_ < 0) return;
    sysCalls().close(std::exchange(redoFd_, -1));
    if (redoLive_) return;
    // Not flushed: a redo file that comes back after a power cut only writes its record again onto the
    // same journal. A deletion, the one thing that moves records, closes the journal first and flushes
    // the folder after its rename, which makes this removal durable before the new journal stands.
    const std::string redoPath = redoPathFor(path());
    if (sysCalls().unlink(redoPath.c_str()) != 0 && errno != ENOENT && report) {
        const int error = errno;
        throw StoreError(redoPath, "delete", error);
    }
}

EntryFile OpenEntryFile(const std::string& path) {
    EntryFile file;
    file.open(path);
    return file;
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
    const int64_t offset = recordOffset(n);
    // One read from the page cache spares a write and two flushes whenever the record is unchanged, as
    // it is on every step through the journal. A record the file holds only in part is written whole.
    EntryBytes held;
    const size_t present = readAt(file.fd(), file.path(), held.data(), held.size(), offset);
    if (present == held.size() && held == bytes) return;
    const bool extends = present < held.size();
    const int64_t lengthBefore = extends ? fileLength(file.fd(), file.path()) : 0;

    const bool redone = file.writeRedo(n, offset, bytes);
    try {
        writeAt(file.fd(), file.path(), bytes.data(), bytes.size(), offset);
        syncData(file.fd(), file.path());
    } catch (const StoreError&) {
        // An overwrite that failed keeps its redo record, which the next start writes whole. An append
        // goes back to the length before, so that neither a part of a record nor, later, a record the
        // user was told was not written appears at the end; the cut is flushed before the redo record
        // is spent, or a power cut could bring back the part.
        if (extends) {
            try {
                truncateFile(file.fd(), file.path(), lengthBefore);
                syncData(file.fd(), file.path());
                if (redone && spendRedo(file.redoFd_)) file.redoLive_ = false;
            } catch (const StoreError&) {
            }
        }
        throw;
    }
    if (redone) file.redoApplied();
}

void CloseEntryFile(EntryFile& file) {
    file.close();
    file.closeRedo(true);
}

namespace {

// Reads the redo file into `redo`; true when it holds one whole redo record that was not spent: the
// marker, a check that matches, and an offset that is that of its record number.
bool readPendingRedo(const std::string& redoPath, RedoBytes& redo) {
    int redoFd = -1;
    for (;;) {
        redoFd = sysCalls().open(redoPath.c_str(), O_RDONLY | O_CLOEXEC, 0);
        if (redoFd >= 0) break;
        if (errno != EINTR) throw StoreError(redoPath, "open", errno);
    }
    size_t got = 0;
    try {
        // One byte more than a redo record, to tell a longer file from a whole one.
        unsigned char extra = 0;
        got = readAt(redoFd, redoPath, redo.data(), redo.size(), 0);
        if (got == redo.size() && readAt(redoFd, redoPath, &extra, 1, redo.size()) != 0) got = 0;
    } catch (...) {
        sysCalls().close(redoFd);
        throw;
    }
    closeFile(redoFd, redoPath);
    const auto n = static_cast<int32_t>(getLittle(redo.data() + kRedoNumberAt, 4));
    const auto offset = static_cast<int64_t>(getLittle(redo.data() + kRedoOffsetAt, 8));
    return got == redo.size() && std::memcmp(redo.data(), kRedoMagic, kMagicLength) == 0 &&
           getLittle(redo.data() + kRedoCheckAt, 4) == crc32(redo.data(), kRedoCheckAt) && n >= 1 &&
           offset == recordOffset(n);
}

}  // namespace

bool redoIsPending(const std::string& folder) {
    if (!isPresent(folder, kRedoName)) return false;
    RedoBytes redo{};
    return readPendingRedo(pathIn(folder, kRedoName), redo);
}

void replayRedo(const std::string& folder) {
    if (!isPresent(folder, kRedoName)) return;
    const std::string redoPath = pathIn(folder, kRedoName);
    RedoBytes redo{};
    const bool whole = readPendingRedo(redoPath, redo);
    const int64_t offset = static_cast<int64_t>(getLittle(redo.data() + kRedoOffsetAt, 8));
    if (whole && isPresent(folder, kJournalName)) {
        const std::string journalPath = pathIn(folder, kJournalName);
        const int fd = openFile(journalPath);
        try {
            if (inodeOf(fd, journalPath) == getLittle(redo.data() + kRedoInodeAt, 8)) {
                writeAt(fd, journalPath, redo.data() + kRedoRecordAt, kEntryRecordLength, offset);
                syncData(fd, journalPath);
            }
        } catch (...) {
            sysCalls().close(fd);
            throw;
        }
        closeFile(fd, journalPath);
    }
    // Not flushed: should the removal be lost, the record is written once more, onto itself.
    removeFile(redoPath);
}

int32_t CountEntries(const EntryFile& file) {
    const int32_t count = file.count();
    return count == 0 ? 1 : count;
}

}  // namespace store
