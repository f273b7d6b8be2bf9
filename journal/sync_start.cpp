#include "journal/sync_start.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <utility>

#include "journal/sync_merge.h"
#include "store/entry_file.h"
#include "store/entry_record.h"
#include "store/file_io.h"
#include "store/fixed_text.h"
#include "store/journal_files.h"
#include "store/record_blocks.h"
#include "store/record_file.h"
#include "store/store_error.h"
#include "store/sys_calls.h"

namespace journal {
namespace {

// A merge writes through one redo record where its records fit: up to this many, old and new bytes of
// each, stay well inside one redo block (store/redo_file.h), so that the batch is one step.
constexpr int32_t kMostInPlace = 1000;

// A file opened for reading, closed when it goes; nothing is lost by its close, so a failure of that is
// not told.
struct OpenFile {
    int fd = -1;
    std::string path;
    OpenFile() = default;
    OpenFile(int openFd, std::string filePath) : fd(openFd), path(std::move(filePath)) {}
    OpenFile(OpenFile&& other) noexcept : fd(std::exchange(other.fd, -1)), path(std::move(other.path)) {}
    OpenFile& operator=(OpenFile&& other) noexcept {
        if (this != &other) {
            close();
            fd = std::exchange(other.fd, -1);
            path = std::move(other.path);
        }
        return *this;
    }
    ~OpenFile() { close(); }
    void close() {
        if (fd >= 0) store::sysCalls().close(std::exchange(fd, -1));
    }
};

// The hashes of records 1 to `count` of an open journal file.
std::vector<RecordHash> hashRecords(int fd, const std::string& path, int32_t count) {
    std::vector<RecordHash> hashes;
    hashes.reserve(static_cast<size_t>(count));
    store::RecordBlockReader reader(fd, path, 1, count);
    while (const unsigned char* record = reader.next())
        hashes.push_back(store::hashRecord(record, store::kEntryRecordLength));
    return hashes;
}

int32_t journalCount(int64_t length) {
    return std::max(store::recordCount(length, store::kEntryRecordLength), 1);
}

// A name of the folder in the code page of the records: what is not plain ASCII, or is a control
// character, stands as "?".
std::string nameInCodePage(const std::string& name) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        const auto byte = static_cast<unsigned char>(name[i]);
        if (byte >= 0x20 && byte < 0x7F) {
            out += static_cast<char>(byte);
        } else if (byte >= 0x80) {
            // One "?" for a whole UTF-8 character: its continuation bytes are skipped.
            while (i + 1 < name.size() && (static_cast<unsigned char>(name[i + 1]) & 0xC0) == 0x80) ++i;
            out += '?';
        } else {
            out += '?';
        }
    }
    return out;
}

// The records the other copy's record `bytes` becomes where the journal keeps its own version before it:
// its text begins with the line that names the copy. A text that no longer fits goes on in one more
// entry, or more, each beginning with the same line, so that no word of it is cut off.
std::vector<store::EntryBytes> keptBothRecords(const unsigned char* bytes, const std::string& copyName) {
    const std::string line = keptFromLine(copyName) + "\r\n";
    std::string_view text = store::entryTextBytes(bytes);
    text = text.substr(0, text.find_last_not_of(' ') + 1);
    const size_t room = store::EntryRecord::kEntryTextWidth > line.size()
                            ? store::EntryRecord::kEntryTextWidth - line.size()
                            : 0;
    std::vector<store::EntryBytes> records;
    do {
        store::EntryBytes record;
        std::copy(bytes, bytes + store::kEntryRecordLength, record.begin());
        std::string field = line.substr(0, store::EntryRecord::kEntryTextWidth);
        // A piece never ends between the CR and the LF of a line break.
        size_t piece = std::min(room, text.size());
        if (piece > 0 && piece < text.size() && text[piece - 1] == '\r') --piece;
        if (room > 0 && piece == 0 && !text.empty()) piece = 1;
        field += text.substr(0, piece);
        text.remove_prefix(piece);
        store::putFixedText({reinterpret_cast<char*>(record.data() + store::kEntryTextOffset),
                             store::EntryRecord::kEntryTextWidth},
                            field);
        records.push_back(record);
    } while (!text.empty() && room > 0);
    return records;
}

// The merged journal, record by record, as bytes where they come from the other copy, or by number in
// the journal where they are the journal's own.
// Held apart, so that the journal's own records, most of a large journal, take no room here.
struct MergedRecord {
    int32_t journalNumber = 0;  // 0: `bytes`
    std::unique_ptr<store::EntryBytes> bytes;
};

class ConflictMerge {
public:
    ConflictMerge(const std::string& folder, store::EntryBase& base) : folder_(folder), base_(base) {}

    CopiesMerged run() {
        const std::string journalPath = store::pathIn(folder_, store::kJournalName);
        journal_ = OpenFile(store::openForReading(journalPath), journalPath);
        std::vector<std::string> names = conflictCopies();
        // The usual start: no copy, and the journal the same file as when the base was made. What was
        // written into it since is this side's own (a sync tool puts a new file in the journal's place),
        // so the base stays the side both grew from; its hashes are read when a merge needs them.
        if (names.empty() && journal_.fd >= 0) {
            const std::optional<store::FileIdentity> described = store::peekEntryBase(folder_);
            const store::FileIdentity current = store::identityOf(journal_.fd, journalPath);
            if (described && described->device == current.device && described->inode == current.inode) {
                base_ = {};
                return {};
            }
        }
        std::optional<store::EntryBase> found = store::readEntryBase(folder_);
        const store::FileIdentity now =
            journal_.fd >= 0 ? store::identityOf(journal_.fd, journalPath) : store::FileIdentity{};
        const int32_t count = journalCount(now.length);

        // The base the copies are merged against: the journal as this program last stored or loaded it,
        // also where the journal has been replaced since (a sync tool that put the other machine's
        // version in its place and ours beside it as the conflict copy).
        std::optional<std::vector<RecordHash>> ancestor;
        std::optional<store::MergeNote> note;
        if (found) {
            note = std::move(found->note);
            if (!note || note->hadBase) ancestor = found->hashes;
        }
        if (found && !note && found->journal == now && found->hashes.size() == static_cast<size_t>(count))
            hashes_ = found->hashes;
        else
            hashes_ = journal_.fd >= 0 ? hashRecords(journal_.fd, journalPath, count)
                                       : std::vector<RecordHash>(1, emptyHash());
        baseJournal_ = found ? found->journal : store::FileIdentity{};

        CopiesMerged merged;
        // A merge cut off after the journal took it: its copy is only moved away, not merged again.
        if (note && hashes_ == note->merged) {
            const auto done = std::find(names.begin(), names.end(), note->copyName);
            if (done != names.end()) {
                OpenFile copy = openCopy(*done);
                if (copy.fd >= 0) {
                    const store::FileIdentity identity = store::identityOf(copy.fd, copy.path);
                    // Its name and length tell it: a sync tool names each conflict copy by its time and
                    // machine, and its time of change is not kept by every copy back from a backup.
                    if (identity.length == note->copyLength) {
                        moveToBackups(*done);
                        merged.copies.push_back(*done);
                        names.erase(done);
                    }
                }
            }
        }
        for (size_t i = 0; i < names.size(); ++i)
            mergeCopy(names[i], ancestor, i + 1 == names.size(), merged);

        const bool unchanged =
            found && !note && merged.copies.empty() && found->journal == now && found->hashes == hashes_;
        journal_.close();
        if (unchanged) {
            base_ = std::move(*found);
            return merged;
        }
        // The journal as it now stands is what this program loaded.
        const OpenFile reopened(store::openForReading(journalPath), journalPath);
        base_.journal =
            reopened.fd >= 0 ? store::identityOf(reopened.fd, journalPath) : store::FileIdentity{};
        base_.hashes = hashes_;
        base_.note.reset();
        try {
            store::writeEntryBase(folder_, base_);
        } catch (const store::StoreError&) {
            // The base only helps a later merge: one that cannot be written is left out, and the journal
            // opens all the same.
            store::sysCalls().unlink(store::pathIn(folder_, store::baseNameOf(folder_)).c_str());
        }
        return merged;
    }

private:
    static RecordHash emptyHash() {
        store::EntryBytes empty;
        store::encodeEntryRecord(store::EntryRecord{}, empty);
        return store::hashRecord(empty.data(), empty.size());
    }

    std::vector<std::string> conflictCopies() const {
        const int folderFd = store::openFolder(AT_FDCWD, folder_.empty() ? "." : folder_);
        if (folderFd < 0) store::failWithErrno(folder_, "read the folder");
        std::vector<std::string> names;
        try {
            names = store::namesInFolder(folderFd, folder_);
        } catch (...) {
            store::sysCalls().close(folderFd);
            throw;
        }
        store::sysCalls().close(folderFd);
        std::erase_if(names,
                      [](const std::string& name) { return !store::isConflictCopyName(name, ".dat"); });
        std::sort(names.begin(), names.end());
        return names;
    }

    OpenFile openCopy(const std::string& name) const {
        OpenFile copy;
        copy.path = store::pathIn(folder_, name);
        // A copy is read only through the checked open: a link or a pipe under such a name is not ours.
        const store::CheckedOpen opened =
            store::tryOpenChecked(AT_FDCWD, copy.path, copy.path, O_RDONLY, "open");
        copy.fd = opened.fd;
        return copy;
    }

    void mergeCopy(const std::string& name, const std::optional<std::vector<RecordHash>>& ancestor, bool last,
                   CopiesMerged& merged) {
        OpenFile copy = openCopy(name);
        if (copy.fd < 0) return;
        const store::FileIdentity identity = store::identityOf(copy.fd, copy.path);
        const int32_t copyCount = store::recordCount(identity.length, store::kEntryRecordLength);
        std::vector<RecordHash> other;
        if (copyCount > 0) other = hashRecords(copy.fd, copy.path, copyCount);
        const MergePlan plan = SyncMerge(ancestor ? &*ancestor : nullptr, hashes_, other);
        if (plan.changesJournal()) {
            std::vector<MergedRecord> records = buildRecords(plan, copy, name);
            std::vector<RecordHash> mergedHashes;
            mergedHashes.reserve(records.size());
            for (const MergedRecord& record : records)
                mergedHashes.push_back(record.journalNumber > 0
                                           ? hashes_[static_cast<size_t>(record.journalNumber - 1)]
                                           : store::hashRecord(record.bytes->data(), record.bytes->size()));
            // The base notes the merge before the journal takes it, so that a start after a cut can tell
            // whether it did.
            store::EntryBase noted;
            noted.journal = baseJournal_;
            if (ancestor) noted.hashes = *ancestor;
            noted.note =
                store::MergeNote{name, identity.length, identity.changed, ancestor.has_value(), mergedHashes};
            store::writeEntryBase(folder_, noted);
            writeJournal(records);
            hashes_ = std::move(mergedHashes);
            merged.taken += plan.taken;
            merged.added += plan.added;
            merged.keptBoth += plan.keptBoth;
            merged.removed += plan.removed;
        }
        copy.close();
        moveToBackups(name);
        merged.copies.push_back(name);
        // Until the last copy is in, the base stays the one they are all merged against. After the last,
        // the base of the journal as it now stands follows at once; a cut before it leaves the note of a
        // merge whose copy is gone, which the next start takes as done.
        if (last) return;
        store::EntryBase between;
        between.journal = baseJournal_;
        if (ancestor) {
            between.hashes = *ancestor;
            store::writeEntryBase(folder_, between);
        } else if (const std::string name = store::baseNameOf(folder_); store::isPresent(folder_, name)) {
            store::removeFile(store::pathIn(folder_, name));
        }
    }

    std::vector<MergedRecord> buildRecords(const MergePlan& plan, const OpenFile& copy,
                                           const std::string& name) {
        std::vector<MergedRecord> records;
        records.reserve(plan.records.size());
        store::EntryBytes empty;
        store::encodeEntryRecord(store::EntryRecord{}, empty);
        store::EntryBytes bytes;
        for (const MergeStep& step : plan.records) {
            if (step.side == MergeSide::Journal) {
                records.push_back({step.number, nullptr});
                continue;
            }
            // A last record the copy holds only in part reads as the rest of the empty entry, as the
            // hash of it was made.
            bytes = empty;
            store::readAt(copy.fd, copy.path, bytes.data(), bytes.size(), store::recordOffset(step.number));
            if (!step.keptBoth) {
                records.push_back({0, std::make_unique<store::EntryBytes>(bytes)});
                continue;
            }
            for (const store::EntryBytes& kept : keptBothRecords(bytes.data(), name))
                records.push_back({0, std::make_unique<store::EntryBytes>(kept)});
        }
        return records;
    }

    // The journal becomes `records` in one step: where the journal's own records keep their numbers, a
    // batch of the others through the redo file; otherwise a new journal, renamed over the old.
    void writeJournal(const std::vector<MergedRecord>& records) {
        int32_t inPlace = 0;
        bool keepsNumbers = records.size() >= hashes_.size();
        for (size_t i = 0; i < records.size() && keepsNumbers; ++i) {
            if (records[i].journalNumber == static_cast<int32_t>(i + 1)) continue;
            if (records[i].journalNumber != 0) keepsNumbers = false;
            ++inPlace;
        }
        const std::string journalPath = store::pathIn(folder_, store::kJournalName);
        if (keepsNumbers && inPlace <= kMostInPlace) {
            store::EntryFile file = store::OpenEntryFile(journalPath);
            store::EntryRecordBatch batch(file);
            for (size_t i = 0; i < records.size(); ++i)
                if (records[i].journalNumber == 0)
                    batch.addBytes(static_cast<int32_t>(i + 1), records[i].bytes->data());
            batch.finish();
            store::CloseEntryFile(file);
            return;
        }
        rebuild(records, journalPath);
    }

    void rebuild(const std::vector<MergedRecord>& records, const std::string& journalPath) {
        const std::string scratchPath = store::pathIn(folder_, store::kScratchName);
        if (store::isPresent(folder_, store::kScratchName)) store::removeFile(scratchPath);
        int scratch = store::openNewFile(scratchPath);
        try {
            store::EarlyWriteback writeback(scratch);
            std::vector<unsigned char> block;
            block.reserve(size_t{1} << 20);
            int64_t at = 0;
            store::EntryBytes empty;
            store::encodeEntryRecord(store::EntryRecord{}, empty);
            store::EntryBytes bytes;
            const auto flush = [&] {
                store::writeAt(scratch, scratchPath, block.data(), block.size(), at);
                at += static_cast<int64_t>(block.size());
                writeback.wroteUpTo(at);
                block.clear();
            };
            for (const MergedRecord& record : records) {
                const unsigned char* from = record.bytes ? record.bytes->data() : nullptr;
                if (record.journalNumber > 0) {
                    // A record the file holds in part or not at all reads as the rest of the empty entry.
                    bytes = empty;
                    if (journal_.fd >= 0)
                        store::readAt(journal_.fd, journal_.path, bytes.data(), bytes.size(),
                                      store::recordOffset(record.journalNumber));
                    from = bytes.data();
                }
                block.insert(block.end(), from, from + store::kEntryRecordLength);
                if (block.size() >= (size_t{1} << 20)) flush();
            }
            flush();
            // On the disk before its name stands for the journal.
            store::syncFile(scratch, scratchPath);
            store::closeFile(std::exchange(scratch, -1), scratchPath);
            store::renameFile(scratchPath, journalPath);
        } catch (...) {
            if (scratch >= 0) store::sysCalls().close(scratch);
            store::sysCalls().unlink(scratchPath.c_str());
            throw;
        }
        store::syncFolder(folder_);
        // The merged journal is the one read from now on.
        journal_ = OpenFile(store::openForReading(journalPath), journalPath);
    }

    // Moves the copy into backups/ under its own name (with " 2", " 3" ... before its end where that
    // is taken), the folders flushed.
    void moveToBackups(const std::string& name) {
        const int folderFd = store::openFolder(AT_FDCWD, folder_.empty() ? "." : folder_, O_NOFOLLOW);
        if (folderFd < 0) store::failWithErrno(folder_, "open the folder");
        OpenFile folder{folderFd, folder_};
        const std::string backupsPath = store::pathIn(folder_, store::kBackupsName);
        if (store::sysCalls().mkdirat(folderFd, store::kBackupsName, 0700) != 0 && errno != EEXIST)
            store::failWithErrno(backupsPath, "make the folder");
        const int backupsFd = store::openFolder(folderFd, store::kBackupsName, O_NOFOLLOW);
        if (backupsFd < 0) store::failWithErrno(backupsPath, "open the folder");
        OpenFile backups{backupsFd, backupsPath};
        std::string target = name;
        for (int n = 2; store::isPresent(backupsPath, target); ++n)
            target = name.substr(0, name.size() - 4) + " " + std::to_string(n) + ".dat";
        if (store::sysCalls().renameat(folderFd, name.c_str(), backupsFd, target.c_str()) != 0)
            store::failWithErrno(store::pathIn(folder_, name), "move into the backups");
        store::syncFile(backupsFd, backupsPath);
        store::syncFile(folderFd, folder_);
    }

    const std::string& folder_;
    store::EntryBase& base_;
    OpenFile journal_;
    std::vector<RecordHash> hashes_;
    store::FileIdentity baseJournal_;
};

std::string count(int32_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string keptFromLine(const std::string& copyName) {
    return "[Kept from " + nameInCodePage(copyName) + ", changed on another machine too]";
}

std::string mergedMessage(const CopiesMerged& merged) {
    std::string names;
    for (size_t i = 0; i < merged.copies.size(); ++i) {
        if (i > 0) names += i + 1 == merged.copies.size() ? " and " : ", ";
        names += merged.copies[i];
    }
    std::string text = (merged.copies.size() == 1 ? "A sync tool left a copy of the journal beside it, "
                                                  : "A sync tool left copies of the journal beside it, ") +
                       names + ". ";
    if (merged.taken + merged.added + merged.keptBoth + merged.removed == 0) {
        text += "It held nothing the journal lacks. ";
    } else {
        text += "It has been merged into the journal: " + count(merged.taken, "entry", "entries") +
                " taken from it, " + count(merged.added, "entry", "entries") + " added, " +
                count(merged.keptBoth, "entry", "entries") + " changed on both sides and kept both ways";
        if (merged.removed > 0) text += ", " + count(merged.removed, "entry", "entries") + " deleted there";
        text += ". ";
    }
    text += merged.copies.size() == 1 ? "The copy is now in the backups folder."
                                      : "The copies are now in the backups folder.";
    return text;
}

CopiesMerged mergeConflictCopies(const std::string& folder, store::EntryBase& base) {
    return ConflictMerge(folder, base).run();
}

}  // namespace journal
