#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace store {

// What a record held, in 16 bytes: XXH3's 128-bit hash of its bytes. Two records hash alike only where
// they hold the same bytes (a chance of one in 2^64 for a pair among many millions), so a hash stands
// for what a record held when it is told apart from another.
struct RecordHash {
    std::array<uint8_t, 16> bytes{};
    bool operator==(const RecordHash&) const = default;
    auto operator<=>(const RecordHash&) const = default;
};

RecordHash hashRecord(const unsigned char* bytes, size_t length);

// Which file a name stood for and how it was: device, inode, length and the time of the last change of
// its bytes (mtime, in nanoseconds). A sync tool puts a new file in place of the one it replaces, and
// any write changes the time, so a journal that still has the identity the base noted is the journal
// the base describes.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t length = 0;
    int64_t changed = 0;
    bool operator==(const FileIdentity&) const = default;
};

FileIdentity identityOf(int fd, const std::string& path);

// A merge of a conflict copy on its way into the journal, kept in the base while it runs, so that a start
// after a cut can tell whether the journal holds it already: the copy, as it stood, and the hashes of the
// merged journal.
struct MergeNote {
    std::string copyName;
    int64_t copyLength = 0;
    int64_t copyChanged = 0;
    // Whether the journal had a base when the merge began, which `hashes` of the EntryBase then is.
    bool hadBase = true;
    std::vector<RecordHash> merged;
    bool operator==(const MergeNote&) const = default;
};

// entries.base: for each record of entries.dat, the hash of what it held at the last store or load by
// this program on this machine, and what the journal file was then. Numbers little-endian:
//
//   offset  size  field
//        0     8  "WJBASE01"
//        8     4  CRC-32 of every byte after this field but bytes 32 to 63
//       12     4  k, the number of records, 32-bit unsigned
//       16     8  device and
//       24     8  inode of the folder it was written in
//       32     8  the journal's device,
//       40     8  inode,
//       48     8  length (64-bit signed) and
//       56     8  time of the last change of its bytes, in nanoseconds since 1970 (64-bit signed); these
//                  four written in place where this program put a new journal in the old one's place
//       64   16k  the records' hashes, record 1 first, each XXH3-128: its low 64 bits, then its high 64
//     then     4  the length of the merge note after it, 0 for none; the note:
//                    8  the length of the conflict copy being merged, 8  its time of change (ns),
//                    1  1 where the journal had a base before the merge (the hashes above), 0 where not,
//                    2  the length of its name, then the name's bytes,
//                    4  m, then m hashes of the merged journal
//
// The file is in the synced folder, so a sync tool may bring the other machine's base in its place, or
// move ours to a conflict copy's name beside it: the folder's device and inode tell ours, which is the
// only one taken (the other machine's was written in a folder of its own). Damage of any kind, or none
// of ours, reads as no base: the base is a help to the merge, never a reason to lose a word.
struct EntryBase {
    FileIdentity journal;
    std::vector<RecordHash> hashes;
    std::optional<MergeNote> note;
};

// Whether `name` is the name a sync tool gives a conflict copy of "entries" + `extension` (".dat",
// ".base"): entries.sync-conflict-*.dat (Syncthing), "entries (... conflicted copy ...).dat" (Dropbox,
// Nextcloud), entries_conflict-*.dat (Nextcloud's older clients).
bool isConflictCopyName(std::string_view name, std::string_view extension);

// The name of this copy of the folder's own base, "entries.base-" and the folder's device and inode as
// 16 hex digits, and of its scratch file ("-tmp" after it): a sync tool carries every machine's base to
// the others, so under one shared name the other machine's would come in over ours. Throws StoreError
// where the folder cannot be looked at.
std::string baseNameOf(const std::string& folder);
std::string baseScratchNameOf(const std::string& folder);
// Whether `name` is a base of any copy of the folder, or its scratch file.
bool isBaseName(std::string_view name);

// Our own base in `folder`: entries.base where it is ours, or else a conflict copy of it that is.
// Nothing where there is none, it is damaged, or the folder cannot be read.
std::optional<EntryBase> readEntryBase(const std::string& folder);

// What entries.base says of the journal without reading its hashes: the journal it describes, where it is
// ours (this folder's) and holds no merge note. A start that finds the journal so needs no more of it.
// Not checked against damage; readEntryBase checks the whole.
std::optional<FileIdentity> peekEntryBase(const std::string& folder);

// A deletion has put a new journal file in the place of the old: the base, still the base of its records
// (a deletion is this side's change), names the new file, so that the next start does not take it for
// one a sync tool brought. Nothing where there is no base of ours; a failure throws StoreError naming the
// file, once the journal is whole and new.
void noteJournalReplaced(const std::string& folder);

// Writes the base as a fresh file: entries.base-tmp, flushed, renamed over entries.base, the folder
// flushed. Throws StoreError naming the file.
void writeEntryBase(const std::string& folder, const EntryBase& base);

}  // namespace store
