#include "store/entry_base.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <xxhash.h>
#if defined(__x86_64__)
#include <xxh_x86dispatch.h>
#endif

#include <cstdio>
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

// The check of a base's bytes: all after it but the journal's identity, which a deletion's new journal
// changes in place (noteJournalReplaced).
uint32_t checkOf(const std::vector<unsigned char>& bytes) {
    return crc32Of(bytes.data() + kHeader, bytes.size() - kHeader, crc32Of(bytes.data() + 12, 20));
}

// The whole file's bytes for `base`, in the folder of this device and inode.
std::vector<unsigned char> baseBytes(const EntryBase& base, uint64_t ownDevice, uint64_t ownInode) {
    size_t noteLength = 0;
    if (base.note)
        noteLength = 8 + 8 + 1 + 2 + base.note->copyName.size() + 4 + kHash * base.note->merged.size();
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
        at[16] = note.hadBase ? 1 : 0;
        putLittle(at + 17, note.copyName.size(), 2);
        std::memcpy(at + 19, note.copyName.data(), note.copyName.size());
        at += 19 + note.copyName.size();
        putLittle(at, note.merged.size(), 4);
        at += 4;
        for (const RecordHash& hash : note.merged) {
            putHash(at, hash);
            at += kHash;
        }
    }
    putLittle(bytes.data() + kCheckAt, checkOf(bytes), 4);
    return bytes;
}

// The base these bytes hold, where they are whole and were written in the folder `ownDevice`/`ownInode`.
std::optional<EntryBase> parseBase(const std::vector<unsigned char>& bytes, uint64_t ownDevice,
                                   uint64_t ownInode) {
    if (bytes.size() < kHeader + 4 || std::memcmp(bytes.data(), kMagic, 8) != 0) return std::nullopt;
    if (getLittle(bytes.data() + kCheckAt, 4) != checkOf(bytes)) return std::nullopt;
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
    if (noteLength < 23) return std::nullopt;
    MergeNote note;
    note.copyLength = static_cast<int64_t>(getLittle(at, 8));
    note.copyChanged = static_cast<int64_t>(getLittle(at + 8, 8));
    note.hadBase = at[16] != 0;
    const uint64_t nameLength = getLittle(at + 17, 2);
    if (noteLength < 23 + nameLength) return std::nullopt;
    note.copyName.assign(reinterpret_cast<const char*>(at + 19), nameLength);
    at += 19 + nameLength;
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

// The device and inode of the folder: a base names the folder it was written in, so that one brought from
// another machine's folder by a sync tool is told from ours.
std::pair<uint64_t, uint64_t> folderIdentity(const std::string& folder) {
    const std::string where = folder.empty() ? "." : folder;
    const int fd = openFolder(AT_FDCWD, where);
    if (fd < 0) failWithErrno(where, "open the folder");
    struct stat info {};
    if (sysCalls().fstat(fd, &info) != 0) {
        const int error = errno;
        sysCalls().close(fd);
        throw StoreError(where, "look at the folder", error);
    }
    closeFile(fd, where);
    return {info.st_dev, info.st_ino};
}

// The base in the file `name` of `folder` where it is ours and whole.
std::optional<EntryBase> readBaseFile(const std::string& folder, const std::string& name) {
    const std::string path = pathIn(folder, name);
    CheckedOpen opened;
    try {
        opened = tryOpenChecked(AT_FDCWD, path, path, O_RDONLY, "open");
    } catch (const StoreError&) {
        // A base that cannot be read is no base.
        return std::nullopt;
    }
    if (opened.fd < 0) return std::nullopt;
    std::optional<EntryBase> base;
    try {
        const struct stat info = statOf(opened.fd, path);
        std::vector<unsigned char> bytes(static_cast<size_t>(info.st_size));
        const auto [device, inode] = folderIdentity(folder);
        if (readAt(opened.fd, path, bytes.data(), bytes.size(), 0) == bytes.size())
            base = parseBase(bytes, device, inode);
    } catch (const StoreError&) {
        // A base that cannot be read is no base: the merge then keeps both ways what differs.
        base.reset();
    }
    sysCalls().close(opened.fd);
    return base;
}

}  // namespace

std::string baseNameOf(const std::string& folder) {
    const auto [device, inode] = folderIdentity(folder);
    const uint64_t identity = device * 0x9E3779B97F4A7C15ull ^ inode;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(identity));
    return std::string(kBaseName) + "-" + hex;
}

std::string baseScratchNameOf(const std::string& folder) { return baseNameOf(folder) + "-tmp"; }

bool isBaseName(std::string_view name) {
    return name == kBaseName || (name.starts_with(kBaseName) && name.size() > sizeof kBaseName &&
                                 name[sizeof kBaseName - 1] == '-');
}

RecordHash hashRecord(const unsigned char* bytes, size_t length) {
#if defined(__x86_64__)
    // The widest vector unit of the processor, chosen when the program runs (AVX2 where there is one):
    // twice the speed of the plain build, and the same hash, so a base reads alike on every machine.
    const XXH128_hash_t hash = XXH3_128bits_dispatch(bytes, length);
#else
    const XXH128_hash_t hash = XXH3_128bits(bytes, length);
#endif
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
    try {
        if (std::optional<EntryBase> base = readBaseFile(folder, baseNameOf(folder))) return base;
    } catch (const StoreError&) {
        return std::nullopt;
    }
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

std::optional<FileIdentity> peekEntryBase(const std::string& folder) {
    try {
        const std::string path = pathIn(folder, baseNameOf(folder));
        const CheckedOpen opened = tryOpenChecked(AT_FDCWD, path, path, O_RDONLY, "open");
        if (opened.fd < 0) return std::nullopt;
        std::optional<FileIdentity> journal;
        try {
            unsigned char header[kHeader];
            unsigned char note[4];
            if (readAt(opened.fd, path, header, kHeader, 0) == kHeader &&
                std::memcmp(header, kMagic, 8) == 0) {
                const uint64_t count = getLittle(header + 12, 4);
                const auto [device, inode] = folderIdentity(folder);
                if (count <= kMostRecords && getLittle(header + 16, 8) == device &&
                    getLittle(header + 24, 8) == inode &&
                    readAt(opened.fd, path, note, 4, static_cast<int64_t>(kHeader + kHash * count)) == 4 &&
                    getLittle(note, 4) == 0)
                    journal = getIdentity(header + 32);
            }
        } catch (const StoreError&) {
            journal.reset();
        }
        sysCalls().close(opened.fd);
        return journal;
    } catch (const StoreError&) {
        return std::nullopt;
    }
}

void noteJournalReplaced(const std::string& folder) {
    const std::string path = pathIn(folder, baseNameOf(folder));
    const std::string journalPath = pathIn(folder, kJournalName);
    const CheckedOpen opened = tryOpenChecked(AT_FDCWD, path, path, O_RDWR, "open");
    if (opened.fd < 0) return;
    int journal = -1;
    try {
        unsigned char header[kHeader];
        const auto [device, inode] = folderIdentity(folder);
        // Only our own base is changed; another is no base, and stays as it is.
        if (readAt(opened.fd, path, header, kHeader, 0) == kHeader && std::memcmp(header, kMagic, 8) == 0 &&
            getLittle(header + 16, 8) == device && getLittle(header + 24, 8) == inode) {
            journal = openForReading(journalPath);
            if (journal >= 0) {
                unsigned char field[32];
                putIdentity(field, identityOf(journal, journalPath));
                writeAt(opened.fd, path, field, sizeof field, 32);
            }
        }
    } catch (...) {
        if (journal >= 0) sysCalls().close(journal);
        sysCalls().close(opened.fd);
        throw;
    }
    if (journal >= 0) closeFile(journal, journalPath);
    closeFile(opened.fd, path);
}

void writeEntryBase(const std::string& folder, const EntryBase& base) {
    const std::string scratchName = baseScratchNameOf(folder);
    const std::string scratchPath = pathIn(folder, scratchName);
    if (isPresent(folder, scratchName)) removeFile(scratchPath);
    int fd = openNewFile(scratchPath);
    try {
        const auto [device, inode] = folderIdentity(folder);
        const std::vector<unsigned char> bytes = baseBytes(base, device, inode);
        writeAt(fd, scratchPath, bytes.data(), bytes.size(), 0);
        syncFile(fd, scratchPath);
        closeFile(std::exchange(fd, -1), scratchPath);
        renameFile(scratchPath, pathIn(folder, baseNameOf(folder)));
    } catch (...) {
        if (fd >= 0) sysCalls().close(fd);
        sysCalls().unlink(scratchPath.c_str());
        throw;
    }
    syncFolder(folder);
}

}  // namespace store
