#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace journal_export {

// The journal file opened for reading only: the export never creates, writes or locks anything in the
// journal's folder.
struct JournalFile {
    std::string path;
    int fd = -1;
    int64_t length = 0;
    // The entries the program counts from the length (whole records rounded to the nearest, never below 1).
    int32_t entryCount = 1;
    // Bytes of the last counted record that the file holds (6057 when it ends at a record boundary, less
    // when the last record is held only in part).
    int64_t lastRecordBytes = 0;
    // Bytes behind the last counted record that the count leaves out (a tail under half a record).
    int64_t uncountedBytes = 0;

    JournalFile() = default;
    JournalFile(const JournalFile&) = delete;
    JournalFile& operator=(const JournalFile&) = delete;
    ~JournalFile();
};

// A file of the journal that is there but no plain file (a link, a pipe, a device), which the export will
// not read: a pipe could block it for ever, and a link could point anywhere.
class NotAPlainFile : public std::runtime_error {
public:
    explicit NotAPlainFile(const std::string& path)
        : std::runtime_error("cannot read " + path + ": not a plain file") {}
};

// Opens a file of the journal read-only through the store's checked open, without following a link and
// without waiting on it; returns the descriptor and its length. Throws store::StoreError naming the file
// (one that cannot be opened, or that is a folder), or NotAPlainFile.
int openPlainFile(const std::string& path, int64_t& length);

// Opens `path` with openPlainFile and takes its length and count.
void openJournal(JournalFile& journal, const std::string& path);

}  // namespace journal_export
