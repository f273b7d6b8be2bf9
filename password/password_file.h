#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "store/journal_files.h"
#include "store/record_file.h"

namespace password {

// password.dat is a headerless run of 20-byte records:
//
//   offset        size  field
//   (n - 1) * 20    20  PasswordText of record n (n from 1): text, left-justified, filled with spaces
//
// Text is one byte per character (Windows-1252), as in the journal. There is no count, version or
// terminator: every record the file holds is an accepted password. The program itself writes only
// record 1, so a file it made is exactly 20 bytes long; longer files are honoured all the same.
// The file's name is store::kPasswordName; a new password is built as store::kPasswordScratchName.
inline constexpr int32_t kPasswordRecordLength = 20;

// The gate reads the file in blocks of this many records: whole records, so none is ever split between
// two reads, and 65,520 bytes, so a huge file takes no more memory than a small one, and each block is
// still in the processor's cache when its records are compared right after the read.
inline constexpr int32_t kPasswordBlockRecords = 3276;

struct PasswordRecord {
    static constexpr size_t kPasswordTextWidth = 20;

    // A fresh record is all spaces, the empty password.
    PasswordRecord() { PasswordText.fill(' '); }

    std::array<char, kPasswordTextWidth> PasswordText;

    bool operator==(const PasswordRecord&) const = default;
};

// The password state the journal window keeps for the whole run. The file is open only inside the gate
// and the password commands; between them PasswordFileNo is closed. A way out of them that failed
// leaves it closed too: the handle closes itself, without a report, when it is opened again or goes.
struct PasswordState {
    store::RecordFile PasswordFileNo{kPasswordRecordLength};  // the open password.dat
    int32_t PasswordRecordLength = kPasswordRecordLength;
    int32_t PasswordRecordNo = 1;  // the record a new password goes to
    int32_t PasswordCount = 0;     // the records the gate counted at start-up
    PasswordRecord record;         // the buffer of the password commands; the gate keeps its own
};

// Whether the folder holds a file named exactly "password.dat", same letter case. The gate, the
// clean-up after an empty new password and Disable Password all ask this one question.
bool PasswordFilePresent(const std::string& folder);

// Opens password.dat in the folder for reading and writing, creating it empty (mode 0600) where it is
// absent (the gate opens it only once it has found it), on PasswordFileNo with records of
// PasswordRecordLength bytes, set to 20 first, and sets PasswordRecordNo to 1. Each call takes a fresh
// descriptor.
//
// Its count of records, PasswordFileNo.count(), is rounded half to even, 0 for a file under 11 bytes;
// unlike the journal's count it is never raised to 1: an empty password file accepts no password.
void OpenPasswordFile(PasswordState& state, const std::string& folder);

// Whether one of records 1 to PasswordCount of the open file, its blanks at both ends removed and put
// in upper case, equals the first 20 characters of `typed` (already in upper case, its blanks kept). The
// records are read in blocks of kPasswordBlockRecords, in order; no block after the one holding the first
// equal record is read. Where the file ends inside the last record (a length that is no multiple of 20,
// counted up), the bytes present are kept and the rest reads as spaces, so the trimmed text is what the file
// holds.
bool PasswordFileHolds(const PasswordState& state, std::string_view typed);
// The same over the first `count` records of any open descriptor of a password file, such as one opened
// read-only: the one rule for every reader of password.dat.
bool PasswordRecordsHold(int fd, const std::string& path, int32_t count, std::string_view typed);

// Makes `record` the new record 1 of password.dat in the folder, keeping the bytes of an old file from
// its second record on as they are. The new file is built as password.tmp (a leftover of an earlier cut
// set removed first, created owner-only), flushed, and renamed over password.dat, and the folder is
// flushed, so a crash or a kill at any instant leaves the old file whole or the new one, never a mix
// and never an empty file. On a failure before the rename password.dat is untouched and password.tmp is
// removed again (if that removal fails too, it stays behind for the next set to clear, and the first
// error is the one thrown). Throws store::StoreError; the message never holds the password.
void WritePasswordFile(const std::string& folder, const PasswordRecord& record);

}  // namespace password
