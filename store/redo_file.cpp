#include "store/redo_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "store/byte_fields.h"
#include "store/entry_file.h"
#include "store/file_io.h"
#include "store/journal_files.h"
#include "store/record_shape.h"
#include "store/store_error.h"
#include "store/sys_calls.h"

namespace store {
namespace {

// The layouts of entry_file.h.
constexpr char kMagic1[] = "WJREDO01";
constexpr char kMagic2[] = "WJREDO02";
// The same for a journal of another record shape (record_shape.h): the header also names the shape, and
// a record's mask is 64 bits wide, for records of up to 63 sectors.
constexpr char kMagic3[] = "WJREDO03";
constexpr size_t kMagicLength = 8;

// The earlier one-record layout, still replayed.
constexpr size_t kV1NumberAt = 8;
constexpr size_t kV1OffsetAt = 12;
constexpr size_t kV1InodeAt = 20;
constexpr size_t kV1RecordAt = 28;
constexpr size_t kV1CheckAt = kV1RecordAt + kEntryRecordLength;
constexpr size_t kV1Length = kV1CheckAt + 4;

constexpr size_t kIdAt = 8;
constexpr size_t kInodeAt = 16;
constexpr size_t kLengthAt = 24;
constexpr size_t kCountAt = 32;
constexpr size_t kTotalAt = 36;
constexpr size_t kHeaderLength = 40;
constexpr size_t kShapeHeaderAt = 40;  // layout 3: the journal's header length, 8 bytes
constexpr size_t kShapeRecordAt = 48;  // layout 3: its record length, 8 bytes
constexpr size_t kShapedHeaderLength = 56;
constexpr size_t kSectorLength = 512;
// A record of 6057 bytes touches at most 13 sectors, one of 24,576 after a 4096-byte header exactly 48.
constexpr size_t kMostSectors = 64;
constexpr size_t kMaskAt = 4;
constexpr size_t kTrailerLength = 12;

// The longest redo record.
constexpr size_t kMaxLength = RedoBlock::kMaxBytes;

// Where the fields of layout 2 (the plain journal's) and layout 3 (any other shape) lie.
struct Fields {
    size_t headerLength;
    size_t maskWidth;
    size_t keptCheckAt;
    size_t entryHeaderLength;
};
constexpr Fields kPlainFields{kHeaderLength, 4, 8, 12};
constexpr Fields kShapedFields{kShapedHeaderLength, 8, 12, 16};
const Fields& fieldsFor(const RecordShape& shape) { return shape.isPlain() ? kPlainFields : kShapedFields; }

// The sectors a record at `offset` touches: the journal's bytes split at every multiple of 512, the
// units a disk writes whole. Sector i of the record covers bytes [begin, end) of the record.
struct Sector {
    size_t begin;
    size_t end;
};

size_t sectorsOf(int64_t offset, size_t recordLength, Sector (&sectors)[kMostSectors]) {
    size_t count = 0;
    size_t begin = 0;
    while (begin < recordLength) {
        const auto at = static_cast<uint64_t>(offset) + begin;
        const size_t end = std::min<size_t>(recordLength, begin + (kSectorLength - at % kSectorLength));
        sectors[count++] = Sector{begin, end};
        begin = end;
    }
    return count;
}

uint64_t randomId() {
    uint64_t id = 0;
    if (::getrandom(&id, sizeof id, 0) != static_cast<ssize_t>(sizeof id)) {
        // No random source: the clock still tells this write from the one before.
        id = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    }
    return id;
}

// Opens as openRedoFile does; where something other than our regular file stands there, gives back -1
// and says what it is in `refusal`.
int openRedo(const std::string& path, bool forWriting, const char* operation, std::string& refusal,
             int64_t* length = nullptr, uint64_t* inode = nullptr) {
    const CheckedOpen opened =
        tryOpenChecked(AT_FDCWD, path, path, forWriting ? O_RDWR | O_CREAT : O_RDONLY, operation);
    if (opened.fd >= 0) {
        if (length != nullptr) *length = opened.length;
        if (inode != nullptr) *inode = opened.inode;
    } else {
        refusal = opened.what != nullptr ? opened.what : "not a plain file";
    }
    return opened.fd;
}

[[noreturn]] void refuse(const std::string& path, const char* operation, const std::string& refusal) {
    throw StoreError(path, operation, EINVAL,
                     "it is " + refusal + ", not a regular file, and is left as it is");
}

std::string bytesText(int64_t n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); }

// One record of a redo record as read back: where its fields lie in the redo file's bytes.
struct Entry {
    int32_t n;
    uint64_t mask;
    const unsigned char* at;     // the entry's first byte
    const unsigned char* old;    // the old bytes of the sectors its mask names, one after the other
    const unsigned char* fresh;  // their new bytes, the same way
};

// Splits the records of a whole redo record (header, entries, trailer) into entries. False where the fields
// do not agree: numbers not ascending, entries that do not end where the trailer begins.
bool entriesOf(const std::vector<unsigned char>& redo, const RecordShape& shape,
               std::vector<Entry>& entries) {
    const Fields& fields = fieldsFor(shape);
    const size_t count = getLittle(redo.data() + kCountAt, 4);
    const size_t end = redo.size() - kTrailerLength;
    size_t at = fields.headerLength;
    for (size_t i = 0; i < count; ++i) {
        if (at + fields.entryHeaderLength > end) return false;
        const auto n = static_cast<int32_t>(getLittle(redo.data() + at, 4));
        if (n < 1 || (!entries.empty() && n <= entries.back().n)) return false;
        const uint64_t mask = getLittle(redo.data() + at + kMaskAt, fields.maskWidth);
        Sector sectors[kMostSectors];
        const size_t sectorCount =
            sectorsOf(shape.offsetOf(n), static_cast<size_t>(shape.recordLength), sectors);
        if (sectorCount < 64 && (mask >> sectorCount) != 0) return false;
        size_t written = 0;
        for (size_t k = 0; k < sectorCount; ++k) {
            if ((mask & (uint64_t{1} << k)) != 0) written += sectors[k].end - sectors[k].begin;
        }
        const unsigned char* old = redo.data() + at + fields.entryHeaderLength;
        entries.push_back(Entry{n, mask, redo.data() + at, old, old + written});
        at += fields.entryHeaderLength + 2 * written;
    }
    return at == end;
}

// How record n of the journal, `present` bytes of it held in `inFile`, stands beside a write of `entry`.
enum class Fit {
    OldOrNew,  // every byte the write writes is its old byte or its new one (cut anywhere), the rest old
    Torn,      // as OldOrNew, but some of the sectors the write writes hold other bytes as well
    Foreign,   // a sector the write does not write has changed: no cut of this write can leave that
};

Fit fitOf(const Entry& entry, const RecordShape& shape, const unsigned char* inFile, size_t present) {
    const uint64_t mask = entry.mask;
    Sector sectors[kMostSectors];
    const size_t count = sectorsOf(shape.offsetOf(entry.n), static_cast<size_t>(shape.recordLength), sectors);
    uint32_t kept = 0;
    bool torn = false;
    const unsigned char* old = entry.old;
    const unsigned char* fresh = entry.fresh;
    for (size_t i = 0; i < count; ++i) {
        const size_t begin = sectors[i].begin;
        const size_t whole = sectors[i].end - begin;
        const size_t held = begin < present ? std::min(whole, present - begin) : 0;
        if ((mask & (uint64_t{1} << i)) == 0) {
            // Never written: all of it is in the file, which is no shorter than before the write.
            if (held < whole) return Fit::Foreign;
            kept = crc32Of(inFile + begin, whole, kept);
            continue;
        }
        for (size_t k = 0; k < held && !torn; ++k) {
            const unsigned char b = inFile[begin + k];
            torn = b != old[k] && b != fresh[k];
        }
        old += whole;
        fresh += whole;
    }
    if (kept != getLittle(entry.at + fieldsFor(shape).keptCheckAt, 4)) return Fit::Foreign;
    return torn ? Fit::Torn : Fit::OldOrNew;
}

bool earlier(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// When this machine started, by the real-time clock; false where a clock cannot be read.
bool machineStart(timespec& start) {
    timespec now{};
    timespec up{};
    if (sysCalls().clock_gettime(CLOCK_REALTIME, &now) != 0 ||
        sysCalls().clock_gettime(CLOCK_BOOTTIME, &up) != 0)
        return false;
    start.tv_sec = now.tv_sec - up.tv_sec;
    start.tv_nsec = now.tv_nsec - up.tv_nsec;
    if (start.tv_nsec < 0) {
        start.tv_nsec += 1000000000L;
        --start.tv_sec;
    }
    return true;
}

// The pieces of the journal a redo entry writes: each run of sectors its mask names, with its new bytes.
template <typename Put>
void forEachPiece(const RecordShape& shape, int32_t n, uint64_t mask, const unsigned char* fresh, Put put) {
    Sector sectors[kMostSectors];
    const size_t count = sectorsOf(shape.offsetOf(n), static_cast<size_t>(shape.recordLength), sectors);
    for (size_t i = 0; i < count;) {
        if ((mask & (uint64_t{1} << i)) == 0) {
            ++i;
            continue;
        }
        const size_t begin = sectors[i].begin;
        size_t end = sectors[i].end;
        while (++i < count && (mask & (uint64_t{1} << i)) != 0) end = sectors[i].end;
        put(shape.offsetOf(n) + static_cast<int64_t>(begin), fresh, end - begin);
        fresh += end - begin;
    }
}

// Judges the redo file; with `content`, also gives back its bytes for the replay. `journalFd` is the
// open journal, or -1 where there is none.
RedoVerdict examine(const std::string& folder, const JournalLayout& layout, int journalFd,
                    std::vector<unsigned char>* content) {
    using Finding = RedoVerdict::Finding;
    const RecordShape& shape = layout.shape;
    const Fields& fields = fieldsFor(shape);
    RedoVerdict verdict;
    if (!isPresent(folder, layout.redoName)) return verdict;
    const std::string redoPath = pathIn(folder, layout.redoName);
    int64_t redoLength = 0;
    const int redoFd = openRedo(redoPath, false, "read", verdict.detail, &redoLength);
    if (redoFd < 0) {
        verdict.finding = Finding::NotAFile;
        return verdict;
    }

    std::vector<unsigned char> redo;
    struct stat redoInfo {};
    try {
        if (sysCalls().fstat(redoFd, &redoInfo) != 0) failWithErrno(redoPath, "read the times of");
        unsigned char head[kShapedHeaderLength] = {};
        const size_t got = readAt(redoFd, redoPath, head, fields.headerLength, 0);
        size_t need = 0;
        // A redo record made for a journal of another shape is never taken for this one's: it reads as
        // not whole, and goes.
        const bool shaped = got == kShapedHeaderLength && std::memcmp(head, kMagic3, kMagicLength) == 0 &&
                            static_cast<int64_t>(getLittle(head + kShapeHeaderAt, 8)) == shape.headerLength &&
                            static_cast<int64_t>(getLittle(head + kShapeRecordAt, 8)) == shape.recordLength;
        if (shape.isPlain() && got >= kMagicLength && std::memcmp(head, kMagic1, kMagicLength) == 0) {
            verdict.version = 1;
            // The earlier layout is one record long exactly.
            if (redoLength == static_cast<int64_t>(kV1Length)) need = kV1Length;
        } else if ((shape.isPlain() && got == kHeaderLength &&
                    std::memcmp(head, kMagic2, kMagicLength) == 0) ||
                   shaped) {
            verdict.version = shaped ? 3 : 2;
            const uint64_t count = getLittle(head + kCountAt, 4);
            const uint64_t total = getLittle(head + kTotalAt, 4);
            if (count >= 1 && count <= static_cast<uint64_t>(RedoBlock::kMaxRecords) &&
                total >= fields.headerLength + kTrailerLength && total <= kMaxLength &&
                redoLength >= static_cast<int64_t>(total))
                need = total;
        } else if (got >= kMagicLength &&
                   std::all_of(head, head + kMagicLength, [](auto b) { return b == 0; })) {
            verdict.finding = Finding::Spent;
        }
        if (need > 0) {
            redo.resize(need);
            if (readAt(redoFd, redoPath, redo.data(), need, 0) != need) redo.clear();
        }
    } catch (...) {
        sysCalls().close(redoFd);
        throw;
    }
    closeFile(redoFd, redoPath);
    if (verdict.finding == Finding::Spent) return verdict;

    // Whole: the layout's fields agree with each other and the check matches.
    bool whole = false;
    std::vector<int32_t> numbers;
    std::vector<Entry> entries;
    if (verdict.version == 1 && redo.size() == kV1Length) {
        const auto n = static_cast<int32_t>(getLittle(redo.data() + kV1NumberAt, 4));
        whole = getLittle(redo.data() + kV1CheckAt, 4) == crc32Of(redo.data(), kV1CheckAt) && n >= 1 &&
                static_cast<int64_t>(getLittle(redo.data() + kV1OffsetAt, 8)) == recordOffset(n);
        numbers.push_back(n);
    } else if (verdict.version >= 2 && !redo.empty()) {
        const size_t trailer = redo.size() - kTrailerLength;
        whole = getLittle(redo.data() + kIdAt, 8) == getLittle(redo.data() + trailer, 8) &&
                getLittle(redo.data() + trailer + 8, 4) == crc32Of(redo.data(), trailer + 8) &&
                entriesOf(redo, shape, entries);
        for (const Entry& e : entries) numbers.push_back(e.n);
    }
    if (!whole) {
        verdict.finding = Finding::Unfinished;
        return verdict;
    }
    verdict.records = static_cast<int32_t>(numbers.size());
    verdict.first = numbers.front();
    verdict.last = numbers.back();
    if (journalFd < 0) {
        verdict.finding = Finding::NoJournal;
        return verdict;
    }

    const char* journalName = layout.name;
    const std::string journalPath = pathIn(folder, journalName);
    struct stat info {};
    if (sysCalls().fstat(journalFd, &info) != 0) failWithErrno(journalPath, "read the length of");
    const auto inode = static_cast<uint64_t>(info.st_ino);
    const auto length = static_cast<int64_t>(info.st_size);
    const size_t inodeAt = verdict.version == 1 ? kV1InodeAt : kInodeAt;
    if (getLittle(redo.data() + inodeAt, 8) != inode) {
        verdict.finding = Finding::OtherJournal;
        return verdict;
    }

    verdict.finding = Finding::JournalChanged;
    if (verdict.version == 1) {
        // The earlier layout keeps neither the length nor the record before the write: all that can be
        // checked is that the record is no further than the one append at the end of the file.
        if (recordOffset(verdict.first) > length) {
            verdict.detail = "entry " + std::to_string(verdict.first) + " would lie beyond the end of " +
                             journalName + " (" + bytesText(length) + ")";
            return verdict;
        }
    } else {
        const auto before = static_cast<int64_t>(getLittle(redo.data() + kLengthAt, 8));
        const int64_t after = std::max(before, shape.offsetOf(verdict.last) + shape.recordLength);
        if (length < before || length > after) {
            verdict.detail = std::string(journalName) + " is " + bytesText(length) +
                             " long, and the write found it " + bytesText(before) +
                             (before == after ? "" : " and would have made it " + bytesText(after));
            return verdict;
        }
        // Whether the journal is the one this write was cut in, with nothing done to it since:
        //
        //  - Every sector the write does not write holds its old bytes (the check of them in the redo
        //    record), in every record of it. A write, torn or not, never touches them, and neither does a
        //    power cut in the middle of it; a change there was made by another hand (a restore copied over
        //    the file, another program), and the redo record is stale.
        //  - Every sector it writes holds its old bytes or its new ones, byte by byte (a write cut at any
        //    byte): what a kill or a cut leaves, with or without a power cut. Replayed.
        //  - A sector it writes holds other bytes too. Only the disk losing its power in the middle of
        //    writing it leaves that: the redo record was written and flushed, then the sector torn. So the
        //    machine must have started again since both files were last changed: the status-change times
        //    (ctime, which no copy or restore can set back) of the journal and of the redo file both come
        //    before this machine's start. Then the torn sectors get their new bytes from the redo record,
        //    which is whole (its two ids and its CRC). A journal changed since the machine started was
        //    changed by something other than the cut write, which the redo record knows nothing of: it is
        //    left as it is, and so is one where the clocks cannot be read.
        //
        // The inode, the length and these checks together keep a redo record off any journal but the one
        // it was made for; its id pair and CRC keep a torn redo record from being taken for a whole one.
        std::vector<unsigned char> inFile(static_cast<size_t>(shape.recordLength));
        int32_t tornEntry = 0;
        for (const Entry& entry : entries) {
            const size_t present =
                readAt(journalFd, journalPath, inFile.data(), inFile.size(), shape.offsetOf(entry.n));
            const Fit fit = fitOf(entry, shape, inFile.data(), present);
            if (fit == Fit::Foreign) {
                verdict.detail = "entry " + std::to_string(entry.n) +
                                 " has changed where the write does not write it, since the write";
                return verdict;
            }
            if (fit == Fit::Torn && tornEntry == 0) tornEntry = entry.n;
        }
        if (tornEntry != 0) {
            timespec start{};
            if (!machineStart(start) || !earlier(info.st_ctim, start) || !earlier(redoInfo.st_ctim, start)) {
                verdict.detail = "entry " + std::to_string(tornEntry) +
                                 " holds bytes that are neither those it had before the write nor those "
                                 "it was written with, and " +
                                 journalName + " has been changed since the machine started";
                return verdict;
            }
        }
    }
    verdict.finding = Finding::Pending;
    if (content != nullptr) *content = std::move(redo);
    return verdict;
}

// The journal as the start will find it: entries.dat, or the entries.tmp that the start makes entries.dat
// when a deletion was cut off after removing the old one.
int openJournalToRead(const std::string& folder, const JournalLayout& layout) {
    // Only the plain journal ever had a deletion that removed it before the rename.
    const char* name = isPresent(folder, layout.name)                              ? layout.name
                       : layout.shape.isPlain() && isPresent(folder, kScratchName) ? kScratchName
                                                                                   : nullptr;
    if (name == nullptr) return -1;
    // Only read, to judge; the start's own open refuses a journal of two names, and a tool that only
    // reads takes it as it finds it.
    return openChecked(pathIn(folder, name), O_RDONLY, "open", OtherNames::Allowed);
}

}  // namespace

int openRedoFile(const std::string& path, bool forWriting, const char* operation, uint64_t* inode) {
    std::string refusal;
    const int fd = openRedo(path, forWriting, operation, refusal, nullptr, inode);
    if (fd < 0) refuse(path, operation, refusal);
    return fd;
}

void RedoBlock::start(uint64_t journalInode, int64_t journalLength, const RecordShape& shape) {
    shape_ = shape;
    const Fields& fields = fieldsFor(shape);
    bytes_.resize(fields.headerLength);
    std::memcpy(bytes_.data(), shape.isPlain() ? kMagic2 : kMagic3, kMagicLength);
    if (!shape.isPlain()) {
        putLittle(bytes_.data() + kShapeHeaderAt, static_cast<uint64_t>(shape.headerLength), 8);
        putLittle(bytes_.data() + kShapeRecordAt, static_cast<uint64_t>(shape.recordLength), 8);
    }
    putLittle(bytes_.data() + kInodeAt, journalInode, 8);
    putLittle(bytes_.data() + kLengthAt, static_cast<uint64_t>(journalLength), 8);
    pieces_.clear();
    count_ = 0;
    firstNumber_ = 0;
    lastNumber_ = 0;
    journalLength_ = journalLength;
}

void RedoBlock::add(int32_t n, const unsigned char* held, size_t present, const unsigned char* bytes) {
    // Each sector whose bytes change, or that lies past the end of the journal, is written; its old bytes
    // are kept beside its new ones, to tell at the start what a cut write can have left from anything
    // else. The sectors that stay as they are are not written; one check of them all tells that they did.
    const Fields& fields = fieldsFor(shape_);
    const int64_t offset = shape_.offsetOf(n);
    Sector sectors[kMostSectors];
    const size_t count = sectorsOf(offset, static_cast<size_t>(shape_.recordLength), sectors);
    uint64_t mask = 0;
    size_t written = 0;
    uint32_t kept = 0;
    size_t runBegin = 0;  // the sectors that stay, checked a run at a time
    size_t runEnd = 0;
    for (size_t i = 0; i < count; ++i) {
        const size_t begin = sectors[i].begin;
        const size_t whole = sectors[i].end - begin;
        const bool wholeInFile =
            begin + whole <= present && offset + static_cast<int64_t>(sectors[i].end) <= journalLength_;
        if (wholeInFile && std::memcmp(held + begin, bytes + begin, whole) == 0) {
            if (runEnd != begin) {
                kept = crc32Of(held + runBegin, runEnd - runBegin, kept);
                runBegin = begin;
            }
            runEnd = begin + whole;
            continue;
        }
        mask |= uint64_t{1} << i;
        written += whole;
    }
    kept = crc32Of(held + runBegin, runEnd - runBegin, kept);

    const size_t at = bytes_.size();
    bytes_.resize(at + fields.entryHeaderLength + 2 * written);
    unsigned char* entry = bytes_.data() + at;
    putLittle(entry, static_cast<uint32_t>(n), 4);
    putLittle(entry + kMaskAt, mask, fields.maskWidth);
    putLittle(entry + fields.keptCheckAt, kept, 4);
    size_t old = at + fields.entryHeaderLength;
    size_t fresh = old + written;
    for (size_t i = 0; i < count; ++i) {
        if ((mask & (uint64_t{1} << i)) == 0) continue;
        const size_t begin = sectors[i].begin;
        const size_t whole = sectors[i].end - begin;
        // The old bytes: what the file held there, zeros past its end (the vector's growth gave zeros).
        const size_t inFile = begin < present ? std::min(whole, present - begin) : 0;
        std::memcpy(bytes_.data() + old, held + begin, inFile);
        std::memcpy(bytes_.data() + fresh, bytes + begin, whole);
        if (!pieces_.empty() && pieces_.back().at + pieces_.back().length == fresh &&
            pieces_.back().journalOffset + static_cast<int64_t>(pieces_.back().length) ==
                offset + static_cast<int64_t>(begin)) {
            pieces_.back().length += whole;
        } else {
            pieces_.push_back(Piece{offset + static_cast<int64_t>(begin), fresh, whole});
        }
        old += whole;
        fresh += whole;
    }
    if (count_ == 0) firstNumber_ = n;
    ++count_;
    lastNumber_ = n;
}

bool RedoBlock::full() const {
    // The most one record can add: its entry's fields and all its bytes twice.
    const size_t largestEntry =
        fieldsFor(shape_).entryHeaderLength + 2 * static_cast<size_t>(shape_.recordLength);
    return count_ == kMaxRecords || bytes_.size() + largestEntry + kTrailerLength > kMaxBytes;
}

const std::vector<unsigned char>& RedoBlock::seal() {
    const uint64_t id = randomId();
    putLittle(bytes_.data() + kIdAt, id, 8);
    putLittle(bytes_.data() + kCountAt, static_cast<uint32_t>(count_), 4);
    const size_t at = bytes_.size();
    putLittle(bytes_.data() + kTotalAt, at + kTrailerLength, 4);
    bytes_.resize(at + kTrailerLength);
    putLittle(bytes_.data() + at, id, 8);
    putLittle(bytes_.data() + at + 8, crc32Of(bytes_.data(), at + 8), 4);
    return bytes_;
}

bool spendRedo(int fd) {
    static constexpr unsigned char kSpent[kMagicLength] = {};
    return sysCalls().pwrite(fd, kSpent, kMagicLength, 0) == static_cast<ssize_t>(kMagicLength);
}

RedoVerdict judgeRedo(const std::string& folder) { return judgeRedo(folder, kPlainJournal); }

RedoVerdict judgeRedo(const std::string& folder, const JournalLayout& layout) {
    if (!isPresent(folder, layout.redoName)) return {};
    const int journalFd = openJournalToRead(folder, layout);
    RedoVerdict verdict;
    try {
        verdict = examine(folder, layout, journalFd, nullptr);
    } catch (...) {
        if (journalFd >= 0) sysCalls().close(journalFd);
        throw;
    }
    if (journalFd >= 0) sysCalls().close(journalFd);  // only read from
    return verdict;
}

bool redoIsPending(const std::string& folder) {
    return judgeRedo(folder).finding == RedoVerdict::Finding::Pending;
}

void replayRedo(const std::string& folder) { replayRedo(folder, kPlainJournal); }

void replayRedo(const std::string& folder, const JournalLayout& layout) {
    if (!isPresent(folder, layout.redoName)) return;
    const std::string redoPath = pathIn(folder, layout.redoName);
    const std::string journalPath = pathIn(folder, layout.name);
    const int journalFd = isPresent(folder, layout.name) ? openFile(journalPath) : -1;
    try {
        std::vector<unsigned char> redo;
        const RedoVerdict verdict = examine(folder, layout, journalFd, &redo);
        if (verdict.finding == RedoVerdict::Finding::NotAFile) refuse(redoPath, "read", verdict.detail);
        if (verdict.finding == RedoVerdict::Finding::Pending) {
            if (verdict.version == 1) {
                writeAt(journalFd, journalPath, redo.data() + kV1RecordAt, kEntryRecordLength,
                        recordOffset(verdict.first));
            } else {
                std::vector<Entry> entries;
                entriesOf(redo, layout.shape, entries);
                for (const Entry& entry : entries) {
                    forEachPiece(layout.shape, entry.n, entry.mask, entry.fresh,
                                 [&](int64_t offset, const unsigned char* bytes, size_t length) {
                                     writeAt(journalFd, journalPath, bytes, length, offset);
                                 });
                }
            }
            syncData(journalFd, journalPath);
        }
    } catch (...) {
        if (journalFd >= 0) sysCalls().close(journalFd);
        throw;
    }
    if (journalFd >= 0) closeFile(journalFd, journalPath);
    // Not flushed: should the removal be lost, the records are written once more, onto themselves, and a
    // journal changed since in any other way is not a state the write could have left.
    removeFile(redoPath);
}

}  // namespace store
