#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace password {

// password.dat is a headerless run of 20-byte records:
//
//   offset        size  field
//   (n - 1) * 20    20  PasswordText of record n (n from 1): text, left-justified, filled with spaces
//
// Text is one byte per character (Windows-1252), as in the journal. There is no count, version or
// terminator: every record the file holds is an accepted password. The program itself writes only
// record 1, so a file it made is exactly 20 bytes long; longer files are honoured all the same.
inline constexpr char kPasswordFileName[] = "password.dat";
inline constexpr int32_t kPasswordRecordLength = 20;

struct PasswordRecord {
    static constexpr size_t kPasswordTextWidth = 20;

    // A fresh record is all spaces, the empty password.
    PasswordRecord() { PasswordText.fill(' '); }

    std::array<char, kPasswordTextWidth> PasswordText;

    bool operator==(const PasswordRecord&) const = default;
};

// The password state the journal window keeps for the whole run. The file is open only inside the gate
// and the password commands; between them PasswordFileNo is -1.
struct PasswordState {
    int PasswordFileNo = -1;  // the descriptor of the open password.dat, -1 while closed
    std::string PasswordFilePath;
    int32_t PasswordRecordLength = kPasswordRecordLength;
    int32_t PasswordRecordNo = 1;  // the record a new password goes to
    int32_t PasswordCount = 0;     // the records the gate counted at start-up
    PasswordRecord record;         // the buffer of the password commands; the gate keeps its own
};

// Whether the folder holds a file named exactly "password.dat", same letter case. The gate, the
// clean-up after an empty new password and Disable Password all ask this one question.
bool PasswordFilePresent(const std::string& folder);

// Opens password.dat in the folder for reading and writing, creating it empty (mode 0600) where it is
// absent, and sets PasswordRecordLength to 20 and PasswordRecordNo to 1. Each call takes a fresh
// descriptor; the state must hold none open.
void OpenPasswordFile(PasswordState& state, const std::string& folder);

// The number of records from the file's length, rounded half to even; 0 for a file under 11 bytes.
// Unlike the journal's count it is never raised to 1: an empty password file accepts no password.
int32_t CountPasswords(const PasswordState& state);

// Reads record n. Where the file ends inside the record (a length that is no multiple of 20, counted
// up), the bytes present are kept and the rest reads as spaces, so the trimmed text is what the file
// holds. A record wholly beyond the end reads as all spaces.
void ReadPasswordRecord(const PasswordState& state, int32_t n, PasswordRecord& record);

// Writes record n whole, overwriting it or extending the file; the other records stay as they are.
void WritePasswordRecord(const PasswordState& state, int32_t n, const PasswordRecord& record);

// Pushes what was written to the disk before the file is closed, so a new password survives a crash.
void SyncPasswordFile(const PasswordState& state);

// Closes the file and marks the state closed; a failed close is reported (the descriptor is gone
// either way, so it is never closed twice).
void ClosePasswordFile(PasswordState& state);

// Closes the password file without a report if a step that failed left it open, so no way out of a
// command leaks the descriptor. The normal ways out close it with ClosePasswordFile before this runs.
class PasswordFileGuard {
  public:
    explicit PasswordFileGuard(PasswordState& state) : state_(state) {}
    ~PasswordFileGuard();
    PasswordFileGuard(const PasswordFileGuard&) = delete;
    PasswordFileGuard& operator=(const PasswordFileGuard&) = delete;

  private:
    PasswordState& state_;
};

}  // namespace password
