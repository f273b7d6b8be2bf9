#pragma once

#include <stdexcept>
#include <string>

namespace store {

// The one error of the store: a system call on a file failed. It names the file, what the program was
// doing with it ("open", "read", "write", ...) and the system's reason, so the window can tell the user
// exactly what went wrong. Nothing in the store catches it.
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

}  // namespace store
