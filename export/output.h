#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace journal_export {

// Where the export goes: standard output, or a file that appears under its name only once it is whole.
// Text is gathered in a buffer of a fixed size and written out in large writes. The writes run on a
// thread of their own, so that the journal is read and converted while the text before is written: two
// buffers take turns, one filled while the other is written. A failed write is thrown by the next
// flush() or by finish(), naming the file and the reason as ever.
class Output {
public:
    // Standard output.
    Output();
    // A fresh private file (mode 0600) beside `path`, renamed over `path` by finish(), so that an export
    // that fails leaves a file that stood there before as it was. A path that is no plain file (a pipe,
    // /dev/null) is written to directly.
    explicit Output(const std::string& path);
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    // Without finish() the unfinished file is removed.
    ~Output();

    // An entry adds at most a few tens of kilobytes (6000 text bytes, each at most six in JSON), and the
    // buffer is written out after each entry once it holds a megabyte, so there is always room for the
    // next: these write straight into the buffer.
    void append(std::string_view text) {
        std::memcpy(buffer_ + used_, text.data(), text.size());
        used_ += text.size();
    }
    void append(char c) { buffer_[used_++] = c; }
    char* cursor() { return buffer_ + used_; }
    void advanceTo(char* end) { used_ = static_cast<size_t>(end - buffer_); }
    void flushIfFull() {
        if (used_ >= kFlushAt) flush();
    }
    // Hands what the buffer holds to the writing thread, once it has written what it had before.
    void flush();
    // Writes the rest and, for a file, flushes it to the disk and gives it its name.
    void finish();

    const std::string& name() const { return name_; }

private:
    static constexpr size_t kFlushAt = size_t{1} << 20;
    static constexpr size_t kBufferSize = kFlushAt + (size_t{1} << 17);

    void write(const char* bytes, size_t size);
    void writeHandedOver();
    // Waits until the writing thread has written what it was handed, and throws its failure.
    void waitForWriter();
    void stopWriter();

    std::string name_;    // the name in messages
    std::string target_;  // the path finish() renames onto, empty when written in place
    std::string partial_;
    int fd_ = -1;
    bool ownsFd_ = false;
    std::unique_ptr<char[]> buffers_[2] = {std::make_unique_for_overwrite<char[]>(kBufferSize),
                                           std::make_unique_for_overwrite<char[]>(kBufferSize)};
    char* buffer_ = buffers_[0].get();  // the one being filled
    size_t used_ = 0;
    int64_t written_ = 0;  // bytes of the export's own file written so far, by the writing thread

    // Between the two threads.
    std::mutex mutex_;
    std::condition_variable changed_;
    const char* handedOver_ = nullptr;  // the buffer the writing thread is to write, until it has
    size_t handedOverSize_ = 0;
    bool stopping_ = false;
    std::exception_ptr failure_;
    std::thread writer_;  // started by the first flush()
};

}  // namespace journal_export
