#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace journal_export {

// Where the export goes: standard output, or a file that appears under its name only once it is whole.
// Text is gathered in one buffer of a fixed size and written out in large writes.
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
        std::memcpy(buffer_.get() + used_, text.data(), text.size());
        used_ += text.size();
    }
    void append(char c) { buffer_[used_++] = c; }
    char* cursor() { return buffer_.get() + used_; }
    void advanceTo(char* end) { used_ = static_cast<size_t>(end - buffer_.get()); }
    void flushIfFull() {
        if (used_ >= kFlushAt) flush();
    }
    void flush();
    void finish();

    const std::string& name() const { return name_; }

private:
    static constexpr size_t kFlushAt = size_t{1} << 20;
    static constexpr size_t kBufferSize = kFlushAt + (size_t{1} << 17);

    std::string name_;    // the name in messages
    std::string target_;  // the path finish() renames onto, empty when written in place
    std::string partial_;
    int fd_ = -1;
    bool ownsFd_ = false;
    std::unique_ptr<char[]> buffer_ = std::make_unique_for_overwrite<char[]>(kBufferSize);
    size_t used_ = 0;
    int64_t written_ = 0;  // bytes of the export's own file written so far
};

}  // namespace journal_export
