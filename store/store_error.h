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
    // For a failure the system's reason would not explain, such as a file of ours that is not a regular
    // file: `reason` is told in its place.
    StoreError(std::string file, std::string operation, std::string reason, int errorNumber);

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
