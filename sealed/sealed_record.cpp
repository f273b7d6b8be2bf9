#include "sealed/sealed_record.h"

#include <sodium.h>

#include <array>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "sealed/utf8_text.h"

namespace sealed {

namespace {

constexpr size_t kDayLengthAt = 0;
constexpr size_t kDayAt = 1;
constexpr size_t kDateLengthAt = kDayAt + kDayNameBytes;
constexpr size_t kDateAt = kDateLengthAt + 1;
constexpr size_t kTextLengthAt = kDateAt + kDateTextBytes;
constexpr size_t kTextAt = kTextLengthAt + 2;
constexpr size_t kRatingAt = kTextAt + kEntryTextBytes;
static_assert(kRatingAt == 24224 && kRatingAt + 2 <= kPlainRecordSize);

using AssociatedData = std::array<unsigned char, 20>;

AssociatedData associatedData(const JournalKey& key) {
    AssociatedData data{};
    std::memcpy(data.data(), key.id.data(), key.id.size());
    for (size_t i = 0; i < 4; ++i) data[16 + i] = static_cast<unsigned char>(kSealedFormatVersion >> (8 * i));
    return data;
}

// The plain bytes of a record, wiped when they go, since they hold the entry's text.
struct PlainRecord {
    std::array<unsigned char, kPlainRecordSize> bytes{};
    ~PlainRecord() { sodium_memzero(bytes.data(), bytes.size()); }
};

// The text cut after `characters`; invalid_argument for text that is not UTF-8.
std::string_view kept(std::string_view text, size_t characters, const char* field) {
    const auto bytes = utf8PrefixBytes(text, characters);
    if (!bytes) throw std::invalid_argument(std::string("the entry's ") + field + " is not UTF-8 text");
    return text.substr(0, *bytes);
}

// A field's text as the record holds it, or nothing where its length or its bytes could not have been
// written by sealRecord.
std::optional<std::string_view> fieldText(const PlainRecord& plain, size_t at, size_t length, size_t bytes,
                                          size_t characters) {
    if (length > bytes) return std::nullopt;
    const std::string_view text(reinterpret_cast<const char*>(plain.bytes.data()) + at, length);
    const auto counted = utf8Characters(text);
    if (!counted || *counted > characters) return std::nullopt;
    return text;
}

}  // namespace

std::vector<unsigned char> sealRecord(const JournalKey& key, const SealedEntry& entry) {
    const std::string_view day = kept(entry.day, kDayNameCharacters, "day name");
    const std::string_view date = kept(entry.date, kDateTextCharacters, "date");
    const std::string_view text = kept(entry.text, kEntryTextCharacters, "text");

    startSodium();
    PlainRecord plain;
    auto& bytes = plain.bytes;
    bytes[kDayLengthAt] = static_cast<unsigned char>(day.size());
    std::memcpy(bytes.data() + kDayAt, day.data(), day.size());
    bytes[kDateLengthAt] = static_cast<unsigned char>(date.size());
    std::memcpy(bytes.data() + kDateAt, date.data(), date.size());
    bytes[kTextLengthAt] = static_cast<unsigned char>(text.size() & 0xFF);
    bytes[kTextLengthAt + 1] = static_cast<unsigned char>(text.size() >> 8);
    std::memcpy(bytes.data() + kTextAt, text.data(), text.size());
    const auto rating = static_cast<uint16_t>(entry.rating);
    bytes[kRatingAt] = static_cast<unsigned char>(rating & 0xFF);
    bytes[kRatingAt + 1] = static_cast<unsigned char>(rating >> 8);

    std::vector<unsigned char> sealed(kSealedRecordSize);
    // XChaCha20's 24-byte nonce is long enough to be drawn at random at every write with no fear of a
    // repeat, so no counter has to be kept anywhere.
    randombytes_buf(sealed.data(), kRecordNonceSize);
    const AssociatedData data = associatedData(key);
    unsigned long long sealedLength = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(sealed.data() + kRecordNonceSize, &sealedLength, bytes.data(),
                                               bytes.size(), data.data(), data.size(), nullptr, sealed.data(),
                                               key.dataKey.data());
    return sealed;
}

bool openRecord(const JournalKey& key, std::span<const unsigned char> sealed, SealedEntry& entry) {
    if (sealed.size() != kSealedRecordSize) return false;
    startSodium();
    PlainRecord plain;
    const AssociatedData data = associatedData(key);
    unsigned long long plainLength = 0;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(plain.bytes.data(), &plainLength, nullptr,
                                                   sealed.data() + kRecordNonceSize,
                                                   sealed.size() - kRecordNonceSize, data.data(), data.size(),
                                                   sealed.data(), key.dataKey.data()) != 0) {
        return false;
    }
    // Only this journal's key makes a record that opens, so the checks below fail only for a record
    // written by a later program under the same version, or by a fault of ours: either way it is not
    // handed up as text.
    const auto& bytes = plain.bytes;
    const auto day = fieldText(plain, kDayAt, bytes[kDayLengthAt], kDayNameBytes, kDayNameCharacters);
    const auto date = fieldText(plain, kDateAt, bytes[kDateLengthAt], kDateTextBytes, kDateTextCharacters);
    const size_t textLength = bytes[kTextLengthAt] | size_t{bytes[kTextLengthAt + 1]} << 8;
    const auto text = fieldText(plain, kTextAt, textLength, kEntryTextBytes, kEntryTextCharacters);
    if (!day || !date || !text) return false;
    entry.day.assign(*day);
    entry.date.assign(*date);
    entry.text.assign(*text);
    entry.rating = static_cast<int16_t>(static_cast<uint16_t>(bytes[kRatingAt] | bytes[kRatingAt + 1] << 8));
    return true;
}

}  // namespace sealed
