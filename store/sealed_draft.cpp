#include "store/sealed_draft.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <utility>

#include "store/byte_fields.h"
#include "store/file_io.h"
#include "store/journal_files.h"
#include "store/record_shape.h"
#include "store/store_error.h"
#include "store/sys_calls.h"

namespace store {
namespace {

// The slot's layout; sealed_draft.h describes it.
constexpr char kMagic[] = "WJDRAFS1";
constexpr size_t kMagicLength = 8;
constexpr size_t kSequenceAt = 8;
constexpr size_t kNumberAt = 12;
constexpr size_t kInodeAt = 16;
constexpr size_t kRecordLength = static_cast<size_t>(kSealedJournal.shape.recordLength);
constexpr size_t kBaseAt = 24;
constexpr size_t kRecordAt = kBaseAt + kRecordLength;
constexpr size_t kCheckAt = kRecordAt + kRecordLength;
constexpr size_t kSlotLength = kCheckAt + 4;

bool slotIsWhole(const std::vector<unsigned char>& slot) {
    return std::memcmp(slot.data(), kMagic, kMagicLength) == 0 &&
           getLittle(slot.data() + kCheckAt, 4) == crc32Of(slot.data(), kCheckAt);
}

}  // namespace

uint64_t journalInode(const EntryFile& journal) {
    struct stat info {};
    if (sysCalls().fstat(journal.fd(), &info) != 0) failWithErrno(journal.path(), "read the length of");
    return static_cast<uint64_t>(info.st_ino);
}

SealedDraft::~SealedDraft() {
    if (fd_ >= 0) sysCalls().close(fd_);
}

void SealedDraft::keep(EntryFile& journal, int32_t n, const unsigned char* base,
                       const unsigned char* sealedRecord) {
    if (fd_ < 0) {
        const std::string folder = folderOf(journal.path());
        path_ = pathIn(folder, kSealedDraftName);
        // Never written through a link, a pipe or a second name of another file.
        int fd = openExistingFile(path_);
        if (fd < 0) {
            fd = openNewFile(path_);
            try {
                syncFolder(folder);
            } catch (...) {
                sysCalls().close(fd);
                throw;
            }
        }
        fd_ = fd;
    }
    std::vector<unsigned char> slot(kSlotLength);
    const uint32_t sequence = sequence_;
    std::memcpy(slot.data(), kMagic, kMagicLength);
    putLittle(slot.data() + kSequenceAt, sequence, 4);
    putLittle(slot.data() + kNumberAt, static_cast<uint32_t>(n), 4);
    putLittle(slot.data() + kInodeAt, journalInode(journal), 8);
    std::memcpy(slot.data() + kBaseAt, base, kRecordLength);
    std::memcpy(slot.data() + kRecordAt, sealedRecord, kRecordLength);
    putLittle(slot.data() + kCheckAt, crc32Of(slot.data(), kCheckAt), 4);

    holds_ = true;
    writeAt(fd_, path_, slot.data(), slot.size(), int64_t{sequence % 2} * int64_t{kSlotLength});
    syncData(fd_, path_);
    sequence_ = sequence + 1;
}

void SealedDraft::clear() {
    if (!holds_) return;
    truncateFile(fd_, path_, 0);
    syncData(fd_, path_);
    holds_ = false;
    sequence_ = 0;
}

void SealedDraft::remove() {
    if (fd_ < 0) return;
    sysCalls().close(std::exchange(fd_, -1));
    if (!holds_) sysCalls().unlink(path_.c_str());
}

std::optional<SealedDraftSlot> readSealedDraft(const std::string& folder) {
    if (!isPresent(folder, kSealedDraftName)) return std::nullopt;
    const std::string path = pathIn(folder, kSealedDraftName);
    const CheckedOpen draft = tryOpenChecked(AT_FDCWD, path, path, O_RDONLY, "open");
    if (draft.absent()) return std::nullopt;
    std::optional<std::vector<unsigned char>> newest;
    if (draft.fd >= 0) {
        try {
            for (int64_t at : {int64_t{0}, int64_t{kSlotLength}}) {
                std::vector<unsigned char> slot(kSlotLength);
                if (readAt(draft.fd, path, slot.data(), slot.size(), at) != slot.size() || !slotIsWhole(slot))
                    continue;
                if (!newest ||
                    getLittle(slot.data() + kSequenceAt, 4) > getLittle(newest->data() + kSequenceAt, 4))
                    newest = std::move(slot);
            }
        } catch (...) {
            sysCalls().close(draft.fd);
            throw;
        }
        closeFile(draft.fd, path);
    }
    if (!newest) return std::nullopt;
    SealedDraftSlot found;
    found.number = static_cast<int32_t>(getLittle(newest->data() + kNumberAt, 4));
    found.inode = getLittle(newest->data() + kInodeAt, 8);
    found.base.assign(newest->begin() + kBaseAt, newest->begin() + kRecordAt);
    found.record.assign(newest->begin() + kRecordAt, newest->begin() + kCheckAt);
    return found;
}

void removeSealedDraft(const std::string& folder) {
    // Not flushed: should the removal be lost, the record the draft holds is the journal's by then, and
    // the next start drops it as the journal's own.
    if (isPresent(folder, kSealedDraftName)) removeFile(pathIn(folder, kSealedDraftName));
}

}  // namespace store
