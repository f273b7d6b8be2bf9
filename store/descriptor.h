#pragma once

#include <utility>

#include "store/sys_calls.h"

namespace store {

// An open file descriptor that closes itself, without a report, when it goes: on a way out that already
// failed, the error on its way is the one to tell. The normal ways out close it themselves, with a report
// where a failed close matters, or take it over with release().
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { close(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            close();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }

    int fd() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }
    int release() { return std::exchange(fd_, -1); }
    void close() {
        if (fd_ >= 0) sysCalls().close(std::exchange(fd_, -1));
    }

private:
    int fd_ = -1;
};

}  // namespace store
