/*
 * Builds the store's exception: the joined message for what() and the separate parts its accessors
 * return.
 */
#include "store/store_error.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace store {

// The base is initialised first, so the message is joined before the moves empty the parameters.
StoreError::StoreError(std::string file, std::string operation, int errorNumber)
    : std::runtime_error("cannot " + operation + " " + file + ": " + std::strerror(errorNumber)),
      file_(std::move(file)),
      operation_(std::move(operation)),
      reason_(std::strerror(errorNumber)),
      errorNumber_(errorNumber) {}

StoreError::StoreError(std::string file, std::string operation, int errorNumber, std::string reason)
    : std::runtime_error("cannot " + operation + " " + file + ": " + reason),
      file_(std::move(file)),
      operation_(std::move(operation)),
      reason_(std::move(reason)),
      errorNumber_(errorNumber) {}

void failWithErrno(const std::string& file, const char* operation) {
    // Copied first, since building the strings for StoreError may allocate and change errno.
    const int error = errno;
    throw StoreError(file, operation, error);
}

}  // namespace store
