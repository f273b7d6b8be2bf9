#pragma once

#include <cstdint>
#include <string>

namespace store {

// An open file of fixed-length records: record n (from 1) at byte (n - 1) * recordLength. It serves the
// journal (through EntryFile, which adds the crash-safe record write) and the password file.
//
// A handle is closed with close(), which reports a failure; one still open when it goes is on a way out
// that already failed, and is closed without a report, since the error on its way is the one to tell.
class RecordFile {
public:
    explicit RecordFile(int32_t recordLength) : recordLength_(recordLength) {}
    RecordFile(RecordFile&& other) noexcept;
    RecordFile& operator=(RecordFile&& other) noexcept;
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;
    ~RecordFile();

    // Opens the file for reading and writing records at any position, creating it empty (mode 0600)
    // where it is absent and leaving existing contents as they are, on a fresh descriptor. The handle
    // must be closed.
    void open(const std::string& path);
    // Closes the file and marks the handle closed; a failed close is reported (the descriptor is gone
    // either way, so it is never closed twice).
    void close();

    // The number of whole records the file's length stands for, as recordCount rounds it.
    int32_t count() const;

    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }
    int32_t recordLength() const { return recordLength_; }

private:
    int fd_ = -1;
    std::string path_;
    int32_t recordLength_;
};

// The number of whole records a file length stands for: length / recordLength rounded to the nearest
// whole number, a half going to the even neighbour. Lengths are 64-bit so that journals past 2 GiB count
// right; a count beyond the 32-bit record numbers is held at their largest value.
int32_t recordCount(int64_t length, int32_t recordLength);

}  // namespace store
