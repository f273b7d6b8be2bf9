#include "sealed/secret_key.h"

#include <sodium.h>

#include <new>
#include <stdexcept>

namespace sealed {

void startSodium() {
    // sodium_init is safe to call from several threads and returns 1 once it has run before.
    static const bool started = sodium_init() >= 0;
    if (!started) throw std::runtime_error("the cryptography library cannot start");
}

SecretKey::SecretKey() {
    startSodium();
    bytes_ = static_cast<unsigned char*>(sodium_malloc(kSize));
    if (bytes_ == nullptr) throw std::bad_alloc();
}

SecretKey::~SecretKey() {
    // sodium_free makes the page writable again, wipes it and unlocks it before giving it back.
    if (bytes_ != nullptr) sodium_free(bytes_);
}

SecretKey& SecretKey::operator=(SecretKey&& other) noexcept {
    if (this != &other) {
        if (bytes_ != nullptr) sodium_free(bytes_);
        bytes_ = std::exchange(other.bytes_, nullptr);
    }
    return *this;
}

SecretKey SecretKey::random() {
    return *filledBy([](unsigned char* bytes) {
        randombytes_buf(bytes, kSize);
        return true;
    });
}

void SecretKey::protect() { sodium_mprotect_readonly(bytes_); }

bool SecretKey::sameAs(const SecretKey& other) const {
    return bytes_ != nullptr && other.bytes_ != nullptr && sodium_memcmp(bytes_, other.bytes_, kSize) == 0;
}

}  // namespace sealed
