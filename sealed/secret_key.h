#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

namespace sealed {

// Makes libsodium ready. Every entry point of the codec calls it first; calling it again costs nothing.
// Throws std::runtime_error where the library cannot start.
void startSodium();

// 32 bytes of key material in memory that libsodium hands out for secrets (sodium_malloc): locked out of
// the swap where the system allows it, between guard pages that fault on an overrun, read-only once
// filled, and wiped when freed. Move-only, so that the bytes live in one place; a moved-from key holds
// nothing and may only be destroyed or assigned.
class SecretKey {
public:
    static constexpr size_t kSize = 32;

    // A key of fresh random bytes.
    static SecretKey random();
    // A key whose bytes `fill(unsigned char* bytes)` writes (a derivation, an unwrap, a parse), made
    // read-only once it returns true. When it returns false or throws, the bytes are wiped and freed,
    // and there is no key.
    template <class Fill>
    static std::optional<SecretKey> filledBy(Fill&& fill) {
        SecretKey key;
        if (!std::forward<Fill>(fill)(key.bytes_)) return std::nullopt;
        key.protect();
        return key;
    }

    SecretKey(SecretKey&& other) noexcept : bytes_(std::exchange(other.bytes_, nullptr)) {}
    SecretKey& operator=(SecretKey&& other) noexcept;
    SecretKey(const SecretKey&) = delete;
    SecretKey& operator=(const SecretKey&) = delete;
    ~SecretKey();

    const unsigned char* data() const { return bytes_; }
    // Compared in constant time, so that comparing a guess with a key tells nothing of where they differ.
    bool sameAs(const SecretKey& other) const;

private:
    SecretKey();
    void protect();

    unsigned char* bytes_ = nullptr;
};

// The random id of one sealed journal. Every record is sealed with it, so that a record copied in from
// another journal never opens as this one's.
using JournalId = std::array<unsigned char, 16>;

// The versions of the sealed journal's format: in its header, and in the associated data of every
// record. A journal keeps the version it was made with, and its records are written in that version's
// layout (sealed/sealed_record.h), so a journal of version 1 keeps opening and working as it is.
constexpr uint32_t kFirstSealedFormatVersion = 1;
constexpr uint32_t kSealedFormatVersion = 2;

// What sealing and opening a journal's records needs: the journal it belongs to, its data key and the
// version of its format, as its header gives them.
struct JournalKey {
    JournalId id{};
    SecretKey dataKey;
    uint32_t version = kSealedFormatVersion;
};

}  // namespace sealed
