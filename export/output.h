#pragma once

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

    void append(std::string_view text) {
        buffer_.append(text);
    }
    void append(char c) { buffer_.push_back(c); }
    // Called after each entry: writes the buffer out once it holds a megabyte. An entry adds at most a
    // few tens of kilobytes, so the buffer never grows past its first size.
    void flushIfFull() {
        if (buffer_.size() >= kFlushAt) flush();
    }
    void flush();
    void finish();

    const std::string& name() const { return name_; }

  private:
    static constexpr size_t kFlushAt = size_t{1} << 20;

    std::string name_;    // the name in messages
    std::string target_;  // the path finish() renames onto, empty when written in place
    std::string partial_;
    int fd_ = -1;
    bool ownsFd_ = false;
    std::string buffer_;
};

}  // namespace journal_export
