#include "journal/sealed_password.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "journal/journal.h"
#include "store/byte_fields.h"
#include "store/descriptor.h"
#include "store/file_io.h"
#include "store/journal_files.h"
#include "store/redo_file.h"
#include "store/store_error.h"
#include "store/sys_calls.h"

namespace journal {
namespace {

using store::pathIn;

constexpr unsigned char kMagic[8] = {'W', 'J', 'H', 'E', 'A', 'D', '0', '1'};
constexpr size_t kHeader = sealed::kHeaderSize;
constexpr size_t kOldAt = 16;
constexpr size_t kNewAt = kOldAt + kHeader;
constexpr size_t kCrcAt = kNewAt + kHeader;
constexpr size_t kSideFileLength = kCrcAt + 4;
// The unit a disk writes whole: a power cut while it writes one may leave other bytes in it.
constexpr size_t kSector = 512;

uint64_t inodeOf(int fd, const std::string& path) {
    struct stat info {};
    if (store::sysCalls().fstat(fd, &info) != 0) store::failWithErrno(path, "read");
    return static_cast<uint64_t>(info.st_ino);
}

bool changedBefore(const timespec& changed, const timespec& start) {
    return changed.tv_sec < start.tv_sec ||
           (changed.tv_sec == start.tv_sec && changed.tv_nsec < start.tv_nsec);
}

// Whether the machine started after the file was last changed (its ctime, which no copy or restore can
// set back): only then can a sector holding neither its old nor its new bytes be a power cut's doing.
bool startedSinceChanged(int fd, const std::string& path) {
    struct stat info {};
    if (store::sysCalls().fstat(fd, &info) != 0) store::failWithErrno(path, "read");
    timespec now{};
    timespec up{};
    if (store::sysCalls().clock_gettime(CLOCK_REALTIME, &now) != 0 ||
        store::sysCalls().clock_gettime(CLOCK_BOOTTIME, &up) != 0)
        return false;
    timespec start{now.tv_sec - up.tv_sec, now.tv_nsec - up.tv_nsec};
    if (start.tv_nsec < 0) {
        start.tv_nsec += 1000000000L;
        --start.tv_sec;
    }
    return changedBefore(info.st_ctim, start);
}

void removeSideFile(const std::string& folder) {
    const std::string path = pathIn(folder, store::kSealedHeaderRedoName);
    if (store::sysCalls().unlink(path.c_str()) != 0 && errno != ENOENT) store::failWithErrno(path, "delete");
    store::syncFolder(folder);
}

// The sectors of the header whose bytes the write changes.
std::vector<size_t> changedSectors(const unsigned char* before, const unsigned char* after) {
    std::vector<size_t> sectors;
    for (size_t s = 0; s < kHeader / kSector; ++s) {
        if (std::memcmp(before + s * kSector, after + s * kSector, kSector) != 0) sectors.push_back(s);
    }
    return sectors;
}

void writeSectors(int fd, const std::string& path, const unsigned char* after,
                  const std::vector<size_t>& which) {
    for (size_t s : which)
        store::writeAt(fd, path, after + s * kSector, kSector, static_cast<int64_t>(s * kSector));
    store::syncFile(fd, path);
}

}  // namespace

void rewrapSealedHeader(const std::string& folder, const sealed::JournalKey& key,
                        std::string_view newPassword, sealed::KdfCost cost) {
    if (newPassword.empty()) throw std::invalid_argument("a sealed journal needs a password");
    const std::string path = pathIn(folder, store::kSealedName);
    const store::Descriptor journal(store::openExistingFile(path));
    if (!journal.isOpen()) throw store::StoreError(path, "open", ENOENT);
    std::vector<unsigned char> before(kHeader);
    if (store::readAt(journal.fd(), path, before.data(), kHeader, 0) != kHeader)
        throw store::StoreError(path, "read", EINVAL, "it ends inside its header");
    // Throws where the header is not this key's journal, whole; nothing is written then.
    const std::vector<unsigned char> after = sealed::rewrapPassword(before, key, newPassword, cost);

    // The side file, whole and flushed, its name too, before the journal depends on it.
    std::vector<unsigned char> side(kSideFileLength);
    std::memcpy(side.data(), kMagic, sizeof kMagic);
    store::putLittle(side.data() + 8, inodeOf(journal.fd(), path), 8);
    std::memcpy(side.data() + kOldAt, before.data(), kHeader);
    std::memcpy(side.data() + kNewAt, after.data(), kHeader);
    store::putLittle(side.data() + kCrcAt, store::crc32Of(side.data(), kCrcAt), 4);
    const std::string sidePath = pathIn(folder, store::kSealedHeaderRedoName);
    if (store::sysCalls().unlink(sidePath.c_str()) != 0 && errno != ENOENT)
        store::failWithErrno(sidePath, "delete");
    {
        store::Descriptor file(store::openNewFile(sidePath));
        store::writeAt(file.fd(), sidePath, side.data(), side.size(), 0);
        store::syncFile(file.fd(), sidePath);
        store::closeFile(file.release(), sidePath);
    }
    store::syncFolder(folder);

    // Only the sectors that change: the others keep their bytes whatever the disk does.
    writeSectors(journal.fd(), path, after.data(), changedSectors(before.data(), after.data()));
    removeSideFile(folder);
}

HeaderRewrite finishHeaderRewrite(const std::string& folder) {
    if (!store::isPresent(folder, store::kSealedHeaderRedoName)) return HeaderRewrite::None;
    const std::string sidePath = pathIn(folder, store::kSealedHeaderRedoName);
    // A link, a pipe or a folder in its place is never read or written through; the start stops.
    const int sideFd = store::openRedoFile(sidePath, /*forWriting=*/false, "read");
    const store::Descriptor sideFile(sideFd);
    std::vector<unsigned char> side(kSideFileLength + 1);
    side.resize(store::readAt(sideFile.fd(), sidePath, side.data(), side.size(), 0));
    const bool whole = side.size() == kSideFileLength &&
                       std::memcmp(side.data(), kMagic, sizeof kMagic) == 0 &&
                       store::getLittle(side.data() + kCrcAt, 4) == store::crc32Of(side.data(), kCrcAt);

    const std::string path = pathIn(folder, store::kSealedName);
    const store::Descriptor journal(whole ? store::openExistingFile(path) : -1);
    if (!journal.isOpen() || inodeOf(journal.fd(), path) != store::getLittle(side.data() + 8, 8)) {
        removeSideFile(folder);
        return HeaderRewrite::Discarded;
    }
    const unsigned char* before = side.data() + kOldAt;
    const unsigned char* after = side.data() + kNewAt;
    std::vector<unsigned char> found(kHeader, 0);
    found.resize(store::readAt(journal.fd(), path, found.data(), kHeader, 0));
    found.resize(kHeader, 0);

    const std::vector<size_t> written = changedSectors(before, after);
    bool torn = false;
    for (size_t s = 0; s < kHeader / kSector; ++s) {
        const bool writes = std::find(written.begin(), written.end(), s) != written.end();
        bool oldOrNew = true;
        for (size_t i = s * kSector; i < (s + 1) * kSector && oldOrNew; ++i)
            oldOrNew = found[i] == before[i] || found[i] == after[i];
        if (oldOrNew) continue;
        // A sector the write leaves alone changed: another hand's doing, not the write's.
        if (!writes) {
            removeSideFile(folder);
            return HeaderRewrite::Discarded;
        }
        torn = true;
    }
    if (torn && !(startedSinceChanged(journal.fd(), path) && startedSinceChanged(sideFile.fd(), sidePath))) {
        removeSideFile(folder);
        return HeaderRewrite::Discarded;
    }
    if (!std::equal(found.begin(), found.end(), after)) {
        writeSectors(journal.fd(), path, after, written);
    }
    removeSideFile(folder);
    return HeaderRewrite::Finished;
}

void setSealedPassword(Journal& journal, std::string_view newPassword, sealed::KdfCost cost) {
    const sealed::JournalKey* key = journal.sealedKey();
    if (key == nullptr) throw std::invalid_argument("the journal is not sealed");
    rewrapSealedHeader(journal.folder(), *key, newPassword, cost);
}

EncryptOutcome encryptOpenJournal(Journal& journal, std::string_view password, sealed::KdfCost cost) {
    journal.closeRecords();
    EncryptOutcome outcome = encryptHeldJournal(journal.folderFd(), journal.folder(), password, cost);
    if (outcome.result == ConversionResult::Done) {
        journal.openSealed(std::move(*outcome.key));
        outcome.key.reset();
    } else {
        journal.open();
    }
    return outcome;
}

DecryptOutcome decryptOpenJournal(Journal& journal, const FoldUnkept& fold) {
    const sealed::JournalKey* key = journal.sealedKey();
    if (key == nullptr) throw std::invalid_argument("the journal is not sealed");
    DecryptOutcome outcome = decryptHeldJournal(journal.folderFd(), journal.folder(), *key, fold);
    if (outcome.result == ConversionResult::Done) {
        // The sealed draft went with the sealed journal: the window stored its entry before.
        journal.closeRecords(/*removeDraft=*/true);
        journal.open();
    }
    return outcome;
}

}  // namespace journal
