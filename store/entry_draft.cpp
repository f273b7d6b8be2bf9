#include "store/entry_draft.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "store/byte_fields.h"
#include "store/file_io.h"
#include "store/journal_files.h"
#include "store/store_error.h"
#include "store/sys_calls.h"

namespace store {
namespace {

// The slot's layout; entry_draft.h describes it.
constexpr char kDraftMagic[] = "WJDRAFT1";
constexpr size_t kMagicLength = 8;
constexpr size_t kSequenceAt = 8;
constexpr size_t kNumberAt = 12;
constexpr size_t kInodeAt = 16;
constexpr size_t kBaseAt = 24;
constexpr size_t kRecordAt = kBaseAt + kEntryRecordLength;
constexpr size_t kCheckAt = kRecordAt + kEntryRecordLength;
constexpr size_t kSlotLength = kCheckAt + 4;

using SlotBytes = std::array<unsigned char, kSlotLength>;

struct stat statOf(int fd, const std::string& path) {
    struct stat info {};
    if (sysCalls().fstat(fd, &info) != 0) failWithErrno(path, "read the length of");
    return info;
}

// The record of a whole slot, checked: its marker and its checksum.
bool slotIsWhole(const SlotBytes& slot) {
    return std::memcmp(slot.data(), kDraftMagic, kMagicLength) == 0 &&
           getLittle(slot.data() + kCheckAt, 4) == crc32Of(slot.data(), kCheckAt);
}

// The newer of the whole slots of the file, if any.
std::optional<SlotBytes> newestSlot(int fd, const std::string& path) {
    std::optional<SlotBytes> newest;
    for (int64_t at : {int64_t{0}, int64_t{kSlotLength}}) {
        SlotBytes slot{};
        if (readAt(fd, path, slot.data(), slot.size(), at) != slot.size() || !slotIsWhole(slot)) continue;
        if (!newest || getLittle(slot.data() + kSequenceAt, 4) > getLittle(newest->data() + kSequenceAt, 4))
            newest = slot;
    }
    return newest;
}

}  // namespace

EntryDraft::~EntryDraft() {
    if (fd_ >= 0) sysCalls().close(fd_);
}

void EntryDraft::open(const std::string& folder) {
    path_ = pathIn(folder, kDraftName);
    // A link, a FIFO, a device, a folder or a second name of some other file in the draft's place is never
    // written through.
    int fd = openExistingFile(path_);
    if (fd < 0) {
        fd = openNewFile(path_);
        try {
            // A file's flush does not make its name durable; a draft is relied on only once both are.
            syncFolder(folder);
        } catch (...) {
            sysCalls().close(fd);
            throw;
        }
    }
    fd_ = fd;
}

void EntryDraft::keep(EntryFile& journal, int32_t n, const EntryRecord& record) {
    EntryRecord base;
    ReadEntryRecord(journal, n, base);
    if (base == record) {
        clear();
        return;
    }
    if (fd_ < 0) open(folderOf(journal.path()));

    SlotBytes slot{};
    const uint32_t sequence = sequence_;
    std::memcpy(slot.data(), kDraftMagic, kMagicLength);
    putLittle(slot.data() + kSequenceAt, sequence, 4);
    putLittle(slot.data() + kNumberAt, static_cast<uint32_t>(n), 4);
    putLittle(slot.data() + kInodeAt, static_cast<uint64_t>(statOf(journal.fd(), journal.path()).st_ino), 8);
    EntryBytes bytes;
    encodeEntryRecord(base, bytes);
    std::memcpy(slot.data() + kBaseAt, bytes.data(), bytes.size());
    encodeEntryRecord(record, bytes);
    std::memcpy(slot.data() + kRecordAt, bytes.data(), bytes.size());
    putLittle(slot.data() + kCheckAt, crc32Of(slot.data(), kCheckAt), 4);

    holds_ = true;
    writeAt(fd_, path_, slot.data(), slot.size(), int64_t{sequence % 2} * int64_t{kSlotLength});
    syncData(fd_, path_);
    sequence_ = sequence + 1;
}

void EntryDraft::clear() {
    if (!holds_) return;
    truncateFile(fd_, path_, 0);
    syncData(fd_, path_);
    holds_ = false;
    sequence_ = 0;
}

void EntryDraft::remove() {
    if (fd_ < 0) return;
    sysCalls().close(std::exchange(fd_, -1));
    if (!holds_) sysCalls().unlink(path_.c_str());
}

RecoveredDraft recoverDraft(const std::string& folder) {
    RecoveredDraft found;
    if (!isPresent(folder, kDraftName)) return found;
    const std::string path = pathIn(folder, kDraftName);
    const CheckedOpen draft = tryOpenChecked(AT_FDCWD, path, path, O_RDONLY, "open");
    if (draft.absent()) return found;
    // Anything but a plain file of one name in the draft's place (a link, a pipe, a second name of some
    // other file) is never read: only its name is removed.
    std::optional<SlotBytes> slot;
    if (draft.fd >= 0) {
        try {
            slot = newestSlot(draft.fd, path);
        } catch (...) {
            sysCalls().close(draft.fd);
            throw;
        }
        closeFile(draft.fd, path);
    }

    if (slot && isPresent(folder, kJournalName)) {
        found.outcome = RecoveredDraft::Outcome::Dropped;
        EntryFile journal = OpenEntryFile(pathIn(folder, kJournalName));
        const auto n = static_cast<int32_t>(getLittle(slot->data() + kNumberAt, 4));
        const bool sameJournal = static_cast<uint64_t>(statOf(journal.fd(), journal.path()).st_ino) ==
                                 getLittle(slot->data() + kInodeAt, 8);
        // The record after the last is the one a New Entry appends.
        if (sameJournal && n >= 1 && n <= journal.count() + 1) {
            EntryRecord held;
            ReadEntryRecord(journal, n, held);
            EntryBytes heldBytes;
            encodeEntryRecord(held, heldBytes);
            EntryBytes draftBytes;
            std::memcpy(draftBytes.data(), slot->data() + kRecordAt, draftBytes.size());
            if (std::memcmp(heldBytes.data(), slot->data() + kBaseAt, heldBytes.size()) == 0 &&
                heldBytes != draftBytes) {
                found.outcome = RecoveredDraft::Outcome::Stored;
                found.number = n;
                found.record = decodeEntryRecord(draftBytes);
                WriteEntryRecord(journal, n, found.record);
            }
        }
        CloseEntryFile(journal);
    } else if (slot) {
        found.outcome = RecoveredDraft::Outcome::Dropped;
    }
    // Not flushed: should the removal be lost, the record it holds is the journal's by then, and the
    // draft is dropped as equal to it.
    removeFile(path);
    return found;
}

}  // namespace store
