#include "store/entry_base.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <xxhash.h>

#include <cstring>
#include <utility>

#include "store/byte_fields.h"
#include "store/file_io.h"
#include "store/journal_files.h"
#include "store/store_error.h"
#include "store/sys_calls.h"

namespace store {
namespace {

constexpr char kMagic[] = "WJBASE01";
constexpr size_t kHeader = 64;
constexpr size_t kCheckAt = 8;
constexpr size_t kHash = 16;
// Far more than any journal holds (a record is 6057 bytes), so that a damaged count is not believed.
constexpr uint64_t kMostRecords = uint64_t{1} << 28;

void putHash(unsigned char* at, const RecordHash& hash) { std::memcpy(at, hash.bytes.data(), kHash); }

RecordHash getHash(const unsigned char* at) {
    RecordHash hash;
    std::memcpy(hash.bytes.data(), at, kHash);
    return hash;
}

void putIdentity(unsigned char* at, const FileIdentity& identity) {
    putLittle(at, identity.device, 8);
    putLittle(at + 8, identity.inode, 8);
    putLittle(at + 16, static_cast<uint64_t>(identity.length), 8);
    putLittle(at + 24, static_cast<uint64_t>(identity.changed), 8);
}

FileIdentity getIdentity(const unsigned char* at) {
    return {getLittle(at, 8), getLittle(at + 8, 8), static_cast<int64_t>(getLittle(at + 16, 8)),
            static_cast<int64_t>(getLittle(at + 24, 8))};
}

// The whole file's bytes for `base`, written by a file whose own device and inode are `own`.
std::vector<unsigned char> baseBytes(const EntryBase& base, uint64_t ownDevice, uint64_t ownInode) {
    size_t noteLength = 0;
    if (base.note) noteLength = 8 + 8 + 2 + base.note->copyName.size() + 4 + kHash * base.note->merged.size();
    std::vector<unsigned char> bytes(kHeader + kHash * base.hashes.size() + 4 + noteLength);
    std::memcpy(bytes.data(), kMagic, 8);
    putLittle(bytes.data() + 12, base.hashes.size(), 4);
    putLittle(bytes.data() + 16, ownDevice, 8);
    putLittle(bytes.data() + 24, ownInode, 8);
    putIdentity(bytes.data() + 32, base.journal);
    unsigned char* at = bytes.data() + kHeader;
    for (const RecordHash& hash : base.hashes) {
        putHash(at, hash);
        at += kHash;
    }
    putLittle(at, noteLength, 4);
    at += 4;
    if (base.note) {
        const MergeNote& note = *base.note;
        putLittle(at, static_cast<uint64_t>(note.copyLength), 8);
        putLittle(at + 8, static_cast<uint64_t>(note.copyChanged), 8);
        putLittle(at + 16, note.copyName.size(), 2);
        std::memcpy(at + 18, note.copyName.data(), note.copyName.size());
        at += 18 + note.copyName.size();
        putLittle(at, note.merged.size(), 4);
        at += 4;
        for (const RecordHash& hash : note.merged) {
            putHash(at, hash);
            at += kHash;
        }
    }
    putLittle(bytes.data() + kCheckAt, crc32Of(bytes.data() + 12, bytes.size() - 12), 4);
    return bytes;
}

// The base these bytes hold, where they are whole and were written by the file `ownDevice`/`ownInode`.
std::optional<EntryBase> parseBase(const std::vector<unsigned char>& bytes, uint64_t ownDevice,
                                   uint64_t ownInode) {
    if (bytes.size() < kHeader + 4 || std::memcmp(bytes.data(), kMagic, 8) != 0) return std::nullopt;
    if (getLittle(bytes.data() + kCheckAt, 4) != crc32Of(bytes.data() + 12, bytes.size() - 12))
        return std::nullopt;
    if (getLittle(bytes.data() + 16, 8) != ownDevice || getLittle(bytes.data() + 24, 8) != ownInode)
        return std::nullopt;
    const uint64_t count = getLittle(bytes.data() + 12, 4);
    if (count > kMostRecords || bytes.size() < kHeader + kHash * count + 4) return std::nullopt;
    EntryBase base;
    base.journal = getIdentity(bytes.data() + 32);
    base.hashes.reserve(count);
    const unsigned char* at = bytes.data() + kHeader;
    for (uint64_t i = 0; i < count; ++i, at += kHash) base.hashes.push_back(getHash(at));
    const uint64_t noteLength = getLittle(at, 4);
    at += 4;
    const unsigned char* end = bytes.data() + bytes.size();
    if (noteLength != static_cast<uint64_t>(end - at)) return std::nullopt;
    if (noteLength == 0) return base;
    if (noteLength < 22) return std::nullopt;
    MergeNote note;
    note.copyLength = static_cast<int64_t>(getLittle(at, 8));
    note.copyChanged = static_cast<int64_t>(getLittle(at + 8, 8));
    const uint64_t nameLength = getLittle(at + 16, 2);
    if (noteLength < 22 + nameLength) return std::nullopt;
    note.copyName.assign(reinterpret_cast<const char*>(at + 18), nameLength);
    at += 18 + nameLength;
    const uint64_t merged = getLittle(at, 4);
    at += 4;
    if (static_cast<uint64_t>(end - at) != kHash * merged) return std::nullopt;
    for (uint64_t i = 0; i < merged; ++i, at += kHash) note.merged.push_back(getHash(at));
    base.note = std::move(note);
    return base;
}

struct stat statOf(int fd, const std::string& path) {
    struct stat info {};
    if (sysCalls().fstat(fd, &info) != 0) failWithErrno(path, "look at");
    return info;
}

// The base in the file `name` of `folder` where it is ours and whole.
std::optional<EntryBase> readBaseFile(const std::string& folder, const std::string& name) {
    const std::string path = pathIn(folder, name);
    const CheckedOpen opened = tryOpenChecked(AT_FDCWD, path, path, O_RDONLY, "open");
    if (opened.fd < 0) return std::nullopt;
    std::optional<EntryBase> base;
    try {
        const struct stat info = statOf(opened.fd, path);
        std::vector<unsigned char> bytes(static_cast<size_t>(info.st_size));
        if (readAt(opened.fd, path, bytes.data(), bytes.size(), 0) == bytes.size())
            base = parseBase(bytes, info.st_dev, info.st_ino);
    } catch (const StoreError&) {
        // A base that cannot be read is no base: the merge then keeps both ways what differs.
        base.reset();
    }
    sysCalls().close(opened.fd);
    return base;
}

}  // namespace

RecordHash hashRecord(const unsigned char* bytes, size_t length) {
    const XXH128_hash_t hash = XXH3_128bits(bytes, length);
    RecordHash out;
    putLittle(out.bytes.data(), hash.low64, 8);
    putLittle(out.bytes.data() + 8, hash.high64, 8);
    return out;
}

FileIdentity identityOf(int fd, const std::string& path) {
    const struct stat info = statOf(fd, path);
    return {info.st_dev, info.st_ino, info.st_size,
            int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec};
}

bool isConflictCopyName(std::string_view name, std::string_view extension) {
    const auto endsWith = [&](std::string_view tail) {
        return name.size() >= tail.size() && name.substr(name.size() - tail.size()) == tail;
    };
    if (!endsWith(extension)) return false;
    const std::string_view stem = name.substr(0, name.size() - extension.size());
    if (stem.starts_with("entries.sync-conflict-") && stem.size() > 22) return true;
    if (stem.starts_with("entries_conflict-") && stem.size() > 17) return true;
    return stem.starts_with("entries (") && stem.ends_with(")") &&
           stem.find("conflicted copy") != std::string_view::npos;
}

std::optional<EntryBase> readEntryBase(const std::string& folder) {
    if (std::optional<EntryBase> base = readBaseFile(folder, kBaseName)) return base;
    // A sync tool that took the other machine's base may have moved ours aside under a conflict name.
    const int folderFd = openFolder(AT_FDCWD, folder.empty() ? "." : folder);
    if (folderFd < 0) return std::nullopt;
    std::vector<std::string> names;
    try {
        names = namesInFolder(folderFd, folder);
    } catch (const StoreError&) {
        names.clear();
    }
    sysCalls().close(folderFd);
    for (const std::string& name : names)
        if (isConflictCopyName(name, ".base"))
            if (std::optional<EntryBase> base = readBaseFile(folder, name)) return base;
    return std::nullopt;
}

void writeEntryBase(const std::string& folder, const EntryBase& base) {
    const std::string scratchPath = pathIn(folder, kBaseScratchName);
    if (isPresent(folder, kBaseScratchName)) removeFile(scratchPath);
    int fd = openNewFile(scratchPath);
    try {
        const struct stat info = statOf(fd, scratchPath);
        const std::vector<unsigned char> bytes = baseBytes(base, info.st_dev, info.st_ino);
        writeAt(fd, scratchPath, bytes.data(), bytes.size(), 0);
        syncFile(fd, scratchPath);
        closeFile(std::exchange(fd, -1), scratchPath);
        renameFile(scratchPath, pathIn(folder, kBaseName));
    } catch (...) {
        if (fd >= 0) sysCalls().close(fd);
        sysCalls().unlink(scratchPath.c_str());
        throw;
    }
    syncFolder(folder);
}

void updateEntryBase(const std::string& folder, const EntryBase& base, int32_t first, int32_t last) {
    const std::string path = pathIn(folder, kBaseName);
    const CheckedOpen opened = tryOpenChecked(AT_FDCWD, path, path, O_RDWR, "open");
    if (opened.fd < 0) {
        writeEntryBase(folder, base);
        return;
    }
    int fd = opened.fd;
    try {
        const struct stat info = statOf(fd, path);
        unsigned char own[16];
        const bool ours = readAt(fd, path, own, sizeof own, 16) == sizeof own &&
                          getLittle(own, 8) == info.st_dev && getLittle(own + 8, 8) == info.st_ino;
        if (!ours || base.note) {
            closeFile(std::exchange(fd, -1), path);
            writeEntryBase(folder, base);
            return;
        }
        // The check covers the whole file, so it is worked out over all of it; only the records that
        // changed, the header and the end are written.
        const std::vector<unsigned char> bytes = baseBytes(base, info.st_dev, info.st_ino);
        const size_t from = kHeader + kHash * static_cast<size_t>(first - 1);
        const size_t to = kHeader + kHash * static_cast<size_t>(last);
        if (first >= 1 && first <= last && to <= bytes.size() - 4)
            writeAt(fd, path, bytes.data() + from, to - from, static_cast<int64_t>(from));
        const size_t tail = bytes.size() - 4;
        writeAt(fd, path, bytes.data() + tail, 4, static_cast<int64_t>(tail));
        if (info.st_size != static_cast<off_t>(bytes.size()))
            truncateFile(fd, path, static_cast<int64_t>(bytes.size()));
        writeAt(fd, path, bytes.data(), kHeader, 0);
        closeFile(std::exchange(fd, -1), path);
    } catch (...) {
        if (fd >= 0) sysCalls().close(fd);
        throw;
    }
}

}  // namespace store
