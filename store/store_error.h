#pragma once

#include <stdexcept>
#include <string>

namespace store {

// The one error of the store: a system call on a file failed. It names the file, what the program was
// doing with it ("open", "read", "write", ...) and the system's reason, so the window can tell the user
// exactly what went wrong. The store lets it through to its caller, but for a few steps whose failure
// must not stop what the user asked for, which catch it where they stand: a backup or an old backup's
// removal that fails leaves the journal to open all the same, a backup that cannot be read is listed
// with its problem, and a redo record that finds no room is left out so that the record is still
// written.
class StoreError : public std::runtime_error {
public:
    StoreError(std::string file, std::string operation, int errorNumber);
    // The same with a reason of the store's own in place of the system's text, for a file that is there
    // but is not what the journal keeps under its name (a link, a pipe, a device, a folder).
    StoreError(std::string file, std::string operation, int errorNumber, std::string reason);

    const std::string& file() const { return file_; }
    const std::string& operation() const { return operation_; }
    const std::string& reason() const { return reason_; }
    int errorNumber() const { return errorNumber_; }

private:
    std::string file_;
    std::string operation_;
    std::string reason_;
    int errorNumber_;
};

// Throws the error of the system call that just failed, with errno as its number. errno is read before
// anything else is done, since building the error's strings allocates and may change it; that is why
// `throw StoreError(path, operation, errno)` is never written.
[[noreturn]] void failWithErrno(const std::string& file, const char* operation);

}  // namespace store
