#include "sealed/journal_header.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace sealed {

namespace {

constexpr unsigned char kMagic[8] = {'W', 'E', 'N', 'D', 'L', 'E', 'S', 'J'};
constexpr uint32_t kArgon2id13 = 2;
static_assert(kArgon2id13 == crypto_pwhash_ALG_ARGON2ID13);

constexpr size_t kVersionAt = 8;
constexpr size_t kHeaderSizeAt = 12;
constexpr size_t kRecordSizeAt = 16;
constexpr size_t kIdAt = 20;
constexpr size_t kRecoveryBoundEnd = 36;
constexpr size_t kAlgorithmAt = 36;
constexpr size_t kOpsAt = 40;
constexpr size_t kMemAt = 48;
constexpr size_t kSaltAt = 56;
constexpr size_t kPasswordBoundEnd = 72;
constexpr size_t kWrapNonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr size_t kWrapSize = SecretKey::kSize + crypto_aead_xchacha20poly1305_ietf_ABYTES;
constexpr size_t kPasswordWrapAt = 72;
constexpr size_t kRecoveryWrapAt = kPasswordWrapAt + kWrapNonceSize + kWrapSize;
constexpr size_t kReservedAt = kRecoveryWrapAt + kWrapNonceSize + kWrapSize;
constexpr size_t kChecksumAt = kHeaderSize - crypto_generichash_BYTES;
static_assert(kSaltAt + crypto_pwhash_SALTBYTES == kPasswordBoundEnd);
static_assert(kRecoveryWrapAt == 144 && kReservedAt == 216 && kChecksumAt == 4064);

// The ceiling of the cost a header may ask for: far beyond any this program writes, and still a bound,
// so that a damaged header cannot make the start wait for hours or take all the memory there is.
constexpr KdfCost kLeastCost{crypto_pwhash_argon2id_OPSLIMIT_MIN, crypto_pwhash_argon2id_MEMLIMIT_MIN};
constexpr KdfCost kMostCost{32, 4ull << 30};

// The recovery key's wrapping key is derived under this context, so that it is never the recovery key
// itself, nor a key any other use of that key would give.
constexpr char kRecoveryContext[crypto_kdf_CONTEXTBYTES + 1] = "WJrecovr";

using Header = std::span<const unsigned char>;

uint64_t readNumber(Header header, size_t at, size_t size) {
    uint64_t value = 0;
    for (size_t i = 0; i < size; ++i) value |= uint64_t{header[at + i]} << (8 * i);
    return value;
}

void putNumber(std::vector<unsigned char>& header, size_t at, size_t size, uint64_t value) {
    for (size_t i = 0; i < size; ++i) header[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

bool costAccepted(KdfCost cost) {
    return cost.opslimit >= kLeastCost.opslimit && cost.opslimit <= kMostCost.opslimit &&
           cost.memlimit >= kLeastCost.memlimit && cost.memlimit <= kMostCost.memlimit;
}

void checkCost(KdfCost cost) {
    if (!costAccepted(cost))
        throw std::invalid_argument("the cost of the password's derivation is out of range");
}

void stampChecksum(std::vector<unsigned char>& header) {
    crypto_generichash(header.data() + kChecksumAt, crypto_generichash_BYTES, header.data(), kChecksumAt,
                       nullptr, 0);
}

// What the header is before any key is tried: Opened where it is a whole one of this version.
HeaderStatus examine(Header header) {
    // A file cut inside the magic is a sealed journal that lost its header, not another kind of file.
    if (!std::equal(header.begin(), header.begin() + std::min(header.size(), sizeof kMagic), kMagic)) {
        return HeaderStatus::NotSealed;
    }
    if (header.size() < kHeaderSizeAt) return HeaderStatus::Truncated;
    // The version comes before the header's size and checksum: a later version may lay out both anew.
    const uint64_t version = readNumber(header, kVersionAt, 4);
    if (version < kFirstSealedFormatVersion || version > kSealedFormatVersion)
        return HeaderStatus::UnknownVersion;
    if (header.size() < kHeaderSize) return HeaderStatus::Truncated;

    unsigned char checksum[crypto_generichash_BYTES];
    crypto_generichash(checksum, sizeof checksum, header.data(), kChecksumAt, nullptr, 0);
    if (sodium_memcmp(checksum, header.data() + kChecksumAt, sizeof checksum) != 0)
        return HeaderStatus::Damaged;

    const KdfCost cost{readNumber(header, kOpsAt, 8), readNumber(header, kMemAt, 8)};
    const bool reservedZero = std::all_of(header.begin() + kReservedAt, header.begin() + kChecksumAt,
                                          [](unsigned char b) { return b == 0; });
    if (readNumber(header, kHeaderSizeAt, 4) != kHeaderSize ||
        readNumber(header, kRecordSizeAt, 4) != kSealedRecordSize ||
        readNumber(header, kAlgorithmAt, 4) != kArgon2id13 || !costAccepted(cost) || !reservedZero) {
        return HeaderStatus::Damaged;
    }
    return HeaderStatus::Opened;
}

JournalId idOf(Header header) {
    JournalId id{};
    std::memcpy(id.data(), header.data() + kIdAt, id.size());
    return id;
}

SecretKey passwordKey(Header header, std::string_view password) {
    return *SecretKey::filledBy([&](unsigned char* bytes) {
        if (crypto_pwhash(bytes, SecretKey::kSize, password.data(), password.size(), header.data() + kSaltAt,
                          readNumber(header, kOpsAt, 8), readNumber(header, kMemAt, 8),
                          crypto_pwhash_ALG_ARGON2ID13) != 0) {
            // Within the accepted cost the derivation fails only for want of memory.
            throw std::bad_alloc();
        }
        return true;
    });
}

SecretKey recoveryWrapKey(const SecretKey& recoveryKey) {
    return *SecretKey::filledBy([&](unsigned char* bytes) {
        crypto_kdf_derive_from_key(bytes, SecretKey::kSize, 1, kRecoveryContext, recoveryKey.data());
        return true;
    });
}

// Seals the data key at `at` (a fresh nonce, then the sealed key) with the header's bytes before
// `boundEnd` as associated data.
void wrap(std::vector<unsigned char>& header, size_t at, size_t boundEnd, const SecretKey& dataKey,
          const SecretKey& wrapKey) {
    unsigned char* nonce = header.data() + at;
    randombytes_buf(nonce, kWrapNonceSize);
    unsigned long long sealedLength = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(nonce + kWrapNonceSize, &sealedLength, dataKey.data(),
                                               SecretKey::kSize, header.data(), boundEnd, nullptr, nonce,
                                               wrapKey.data());
}

std::optional<SecretKey> unwrap(Header header, size_t at, size_t boundEnd, const SecretKey& wrapKey) {
    return SecretKey::filledBy([&](unsigned char* bytes) {
        const unsigned char* nonce = header.data() + at;
        unsigned long long keyLength = 0;
        return crypto_aead_xchacha20poly1305_ietf_decrypt(bytes, &keyLength, nullptr, nonce + kWrapNonceSize,
                                                          kWrapSize, header.data(), boundEnd, nonce,
                                                          wrapKey.data()) == 0;
    });
}

// The password's fields and wrap, written anew: a fresh salt, the cost, the data key sealed under the
// password's key.
void sealForPassword(std::vector<unsigned char>& header, const SecretKey& dataKey, std::string_view password,
                     KdfCost cost) {
    putNumber(header, kAlgorithmAt, 4, kArgon2id13);
    putNumber(header, kOpsAt, 8, cost.opslimit);
    putNumber(header, kMemAt, 8, cost.memlimit);
    randombytes_buf(header.data() + kSaltAt, crypto_pwhash_SALTBYTES);
    wrap(header, kPasswordWrapAt, kPasswordBoundEnd, dataKey, passwordKey(header, password));
}

OpenedHeader opened(Header header, std::optional<SecretKey> dataKey) {
    if (!dataKey) return {HeaderStatus::WrongKey, std::nullopt};
    return {HeaderStatus::Opened, JournalKey{idOf(header), std::move(*dataKey),
                                             static_cast<uint32_t>(readNumber(header, kVersionAt, 4))}};
}

Header headerPart(Header bytes) { return bytes.first(std::min(bytes.size(), kHeaderSize)); }

}  // namespace

NewJournal createHeader(std::string_view password, KdfCost cost, uint32_t version) {
    checkCost(cost);
    if (version < kFirstSealedFormatVersion || version > kSealedFormatVersion)
        throw std::invalid_argument("no such version of the sealed journal's format");
    startSodium();
    std::vector<unsigned char> header(kHeaderSize, 0);
    std::memcpy(header.data(), kMagic, sizeof kMagic);
    putNumber(header, kVersionAt, 4, version);
    putNumber(header, kHeaderSizeAt, 4, kHeaderSize);
    putNumber(header, kRecordSizeAt, 4, kSealedRecordSize);
    JournalId id{};
    randombytes_buf(id.data(), id.size());
    std::memcpy(header.data() + kIdAt, id.data(), id.size());

    SecretKey dataKey = SecretKey::random();
    SecretKey recoveryKey = SecretKey::random();
    wrap(header, kRecoveryWrapAt, kRecoveryBoundEnd, dataKey, recoveryWrapKey(recoveryKey));
    sealForPassword(header, dataKey, password, cost);
    stampChecksum(header);
    return {std::move(header), JournalKey{id, std::move(dataKey), version}, std::move(recoveryKey)};
}

HeaderStatus examineHeader(Header bytes) {
    startSodium();
    return examine(headerPart(bytes));
}

OpenedHeader openWithPassword(Header bytes, std::string_view password) {
    startSodium();
    const Header header = headerPart(bytes);
    if (const HeaderStatus status = examine(header); status != HeaderStatus::Opened)
        return {status, std::nullopt};
    return opened(header, unwrap(header, kPasswordWrapAt, kPasswordBoundEnd, passwordKey(header, password)));
}

OpenedHeader openWithRecoveryKey(Header bytes, const SecretKey& recoveryKey) {
    startSodium();
    const Header header = headerPart(bytes);
    if (const HeaderStatus status = examine(header); status != HeaderStatus::Opened)
        return {status, std::nullopt};
    return opened(header, unwrap(header, kRecoveryWrapAt, kRecoveryBoundEnd, recoveryWrapKey(recoveryKey)));
}

std::vector<unsigned char> rewrapPassword(Header bytes, const JournalKey& key, std::string_view newPassword,
                                          KdfCost cost) {
    checkCost(cost);
    startSodium();
    const Header header = headerPart(bytes);
    if (examine(header) != HeaderStatus::Opened) throw std::invalid_argument("the header is not a whole one");
    if (idOf(header) != key.id) throw std::invalid_argument("the key is another journal's");
    std::vector<unsigned char> rewrapped(header.begin(), header.end());
    sealForPassword(rewrapped, key.dataKey, newPassword, cost);
    stampChecksum(rewrapped);
    return rewrapped;
}

}  // namespace sealed
