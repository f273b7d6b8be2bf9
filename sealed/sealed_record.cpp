#include "sealed/sealed_record.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <thread>

#include "sealed/utf8_text.h"

namespace sealed {

namespace {

// The fixed fields, as the first part of a record of version 2 holds them and as a record of version 1
// begins.
constexpr size_t kDayLengthAt = 0;
constexpr size_t kDayAt = 1;
constexpr size_t kDateLengthAt = kDayAt + kDayNameBytes;
constexpr size_t kDateAt = kDateLengthAt + 1;
constexpr size_t kTextLengthAt = kDateAt + kDateTextBytes;

// Version 2: the first part ends with the rating; the text is the second part.
constexpr size_t kFieldsRatingAt = kTextLengthAt + 2;
constexpr size_t kFieldsSize = kFieldsRatingAt + 2;
constexpr size_t kTextNonceAt = kRecordNonceSize + kFieldsSize + kRecordTagSize;
constexpr size_t kTextSealedAt = kTextNonceAt + kRecordNonceSize;
static_assert(kFieldsSize == 226 && kTextSealedAt == 290);
static_assert(kTextSealedAt + kEntryTextBytes + kRecordTagSize <= kSealedRecordSize);

// Version 1: the whole record sealed at once, the text between its length and the rating.
constexpr size_t kWholePlainSize = kSealedRecordSize - kRecordNonceSize - kRecordTagSize;
constexpr size_t kWholeTextAt = kTextLengthAt + 2;
constexpr size_t kWholeRatingAt = kWholeTextAt + kEntryTextBytes;
static_assert(kWholeRatingAt == 24224 && kWholeRatingAt + 2 <= kWholePlainSize);

constexpr size_t kIdAndVersion = 20;
using AssociatedData = std::array<unsigned char, kIdAndVersion + kRecordTagSize>;

AssociatedData associatedData(const JournalKey& key) {
    AssociatedData data{};
    std::memcpy(data.data(), key.id.data(), key.id.size());
    for (size_t i = 0; i < 4; ++i) data[16 + i] = static_cast<unsigned char>(key.version >> (8 * i));
    return data;
}

// Plain bytes that hold an entry's words, wiped when they go. Only the first `used` bytes are ever
// written, so only they are wiped, and the rest is never filled at all: a record of a few words costs
// a few words.
template <size_t Size>
struct PlainBytes {
    std::array<unsigned char, Size> bytes;
    size_t used = 0;
    explicit PlainBytes(size_t length) : used(length) {}
    ~PlainBytes() { sodium_memzero(bytes.data(), used); }
    PlainBytes(const PlainBytes&) = delete;
    PlainBytes& operator=(const PlainBytes&) = delete;
};

// The text cut after `characters`; invalid_argument for text that is not UTF-8.
std::string_view kept(std::string_view text, size_t characters, const char* field) {
    const auto bytes = utf8PrefixBytes(text, characters);
    if (!bytes) throw std::invalid_argument(std::string("the entry's ") + field + " is not UTF-8 text");
    return text.substr(0, *bytes);
}

// A field's text, or nothing where its length or its bytes could not have been written by sealRecord.
std::optional<std::string_view> fieldText(const unsigned char* bytes, size_t length, size_t most,
                                          size_t characters) {
    if (length > most) return std::nullopt;
    const std::string_view text(reinterpret_cast<const char*>(bytes), length);
    const auto counted = utf8Characters(text);
    if (!counted || *counted > characters) return std::nullopt;
    return text;
}

struct KeptFields {
    std::string_view day, date, text;
};

KeptFields keptFields(const SealedEntry& entry) {
    return {kept(entry.day, kDayNameCharacters, "day name"), kept(entry.date, kDateTextCharacters, "date"),
            kept(entry.text, kEntryTextCharacters, "text")};
}

// The fixed fields from the day's length to the text's length, at the start of `bytes`.
void putFields(const KeptFields& fields, unsigned char* bytes) {
    std::memset(bytes, 0, kTextLengthAt + 2);
    bytes[kDayLengthAt] = static_cast<unsigned char>(fields.day.size());
    std::memcpy(bytes + kDayAt, fields.day.data(), fields.day.size());
    bytes[kDateLengthAt] = static_cast<unsigned char>(fields.date.size());
    std::memcpy(bytes + kDateAt, fields.date.data(), fields.date.size());
    bytes[kTextLengthAt] = static_cast<unsigned char>(fields.text.size() & 0xFF);
    bytes[kTextLengthAt + 1] = static_cast<unsigned char>(fields.text.size() >> 8);
}

void putRating(int16_t rating, unsigned char* at) {
    const auto bits = static_cast<uint16_t>(rating);
    at[0] = static_cast<unsigned char>(bits & 0xFF);
    at[1] = static_cast<unsigned char>(bits >> 8);
}

int16_t ratingAt(const unsigned char* at) {
    return static_cast<int16_t>(static_cast<uint16_t>(at[0] | at[1] << 8));
}

size_t textLengthIn(const unsigned char* fields) {
    return fields[kTextLengthAt] | size_t{fields[kTextLengthAt + 1]} << 8;
}

// The day and date of the fixed fields, or false where they could not have been written by sealRecord.
bool dayAndDate(const unsigned char* fields, std::string_view& day, std::string_view& date) {
    const auto d = fieldText(fields + kDayAt, fields[kDayLengthAt], kDayNameBytes, kDayNameCharacters);
    const auto t = fieldText(fields + kDateAt, fields[kDateLengthAt], kDateTextBytes, kDateTextCharacters);
    if (!d || !t) return false;
    day = *d;
    date = *t;
    return true;
}

void sealInto(const JournalKey& key, const KeptFields& fields, int16_t rating, unsigned char* sealed) {
    AssociatedData data = associatedData(key);
    // XChaCha20's 24-byte nonce is long enough to be drawn at random at every write with no fear of a
    // repeat, so no counter has to be kept anywhere.
    if (key.version == 1) {
        PlainBytes<kWholePlainSize> plain(kWholePlainSize);
        auto& bytes = plain.bytes;
        putFields(fields, bytes.data());
        std::memcpy(bytes.data() + kWholeTextAt, fields.text.data(), fields.text.size());
        std::memset(bytes.data() + kWholeTextAt + fields.text.size(), 0,
                    kEntryTextBytes - fields.text.size());
        putRating(rating, bytes.data() + kWholeRatingAt);
        std::memset(bytes.data() + kWholeRatingAt + 2, 0, kWholePlainSize - kWholeRatingAt - 2);
        randombytes_buf(sealed, kRecordNonceSize);
        crypto_aead_xchacha20poly1305_ietf_encrypt(sealed + kRecordNonceSize, nullptr, bytes.data(),
                                                   bytes.size(), data.data(), kIdAndVersion, nullptr, sealed,
                                                   key.dataKey.data());
        return;
    }
    PlainBytes<kFieldsSize> plain(kFieldsSize);
    putFields(fields, plain.bytes.data());
    putRating(rating, plain.bytes.data() + kFieldsRatingAt);
    randombytes_buf(sealed, kRecordNonceSize);
    crypto_aead_xchacha20poly1305_ietf_encrypt(sealed + kRecordNonceSize, nullptr, plain.bytes.data(),
                                               kFieldsSize, data.data(), kIdAndVersion, nullptr, sealed,
                                               key.dataKey.data());
    // The first part's tag ties the text to it.
    std::memcpy(data.data() + kIdAndVersion, sealed + kRecordNonceSize + kFieldsSize, kRecordTagSize);
    unsigned char* nonce = sealed + kTextNonceAt;
    randombytes_buf(nonce, kRecordNonceSize);
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        nonce + kRecordNonceSize, nullptr, reinterpret_cast<const unsigned char*>(fields.text.data()),
        fields.text.size(), data.data(), data.size(), nullptr, nonce, key.dataKey.data());
    // The fill is libsodium's ChaCha20 stream under a seed drawn afresh for every write: as unguessable as
    // drawing all of it from the system, which costs a call into the kernel and several times the time.
    const size_t end = kTextSealedAt + fields.text.size() + kRecordTagSize;
    unsigned char seed[randombytes_SEEDBYTES];
    randombytes_buf(seed, sizeof seed);
    randombytes_buf_deterministic(sealed + end, kSealedRecordSize - end, seed);
    sodium_memzero(seed, sizeof seed);
}

bool openWhole(const JournalKey& key, std::span<const unsigned char> sealed, SealedEntry& entry) {
    PlainBytes<kWholePlainSize> plain(kWholePlainSize);
    const AssociatedData data = associatedData(key);
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(plain.bytes.data(), nullptr, nullptr,
                                                   sealed.data() + kRecordNonceSize,
                                                   sealed.size() - kRecordNonceSize, data.data(),
                                                   kIdAndVersion, sealed.data(), key.dataKey.data()) != 0) {
        return false;
    }
    const unsigned char* bytes = plain.bytes.data();
    std::string_view day, date;
    const auto text =
        fieldText(bytes + kWholeTextAt, textLengthIn(bytes), kEntryTextBytes, kEntryTextCharacters);
    if (!dayAndDate(bytes, day, date) || !text) return false;
    entry.day.assign(day);
    entry.date.assign(date);
    entry.text.assign(*text);
    entry.rating = ratingAt(bytes + kWholeRatingAt);
    return true;
}

bool openParts(const JournalKey& key, std::span<const unsigned char> sealed, SealedEntry& entry) {
    AssociatedData data = associatedData(key);
    PlainBytes<kFieldsSize> fields(kFieldsSize);
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(fields.bytes.data(), nullptr, nullptr,
                                                   sealed.data() + kRecordNonceSize,
                                                   kFieldsSize + kRecordTagSize, data.data(), kIdAndVersion,
                                                   sealed.data(), key.dataKey.data()) != 0) {
        return false;
    }
    // Only this journal's key makes a part that opens, so the checks below fail only for a record
    // written by a later program under the same version, or by a fault of ours: either way it is not
    // handed up as text.
    const size_t textLength = textLengthIn(fields.bytes.data());
    std::string_view day, date;
    if (textLength > kEntryTextBytes || !dayAndDate(fields.bytes.data(), day, date)) return false;
    std::memcpy(data.data() + kIdAndVersion, sealed.data() + kRecordNonceSize + kFieldsSize, kRecordTagSize);
    PlainBytes<kEntryTextBytes> text(textLength);
    const unsigned char* nonce = sealed.data() + kTextNonceAt;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            text.bytes.data(), nullptr, nullptr, nonce + kRecordNonceSize, textLength + kRecordTagSize,
            data.data(), data.size(), nonce, key.dataKey.data()) != 0) {
        return false;
    }
    const auto words = fieldText(text.bytes.data(), textLength, kEntryTextBytes, kEntryTextCharacters);
    if (!words) return false;
    entry.day.assign(day);
    entry.date.assign(date);
    entry.text.assign(*words);
    entry.rating = ratingAt(fields.bytes.data() + kFieldsRatingAt);
    return true;
}

// Below this many records a thread is not worth its start.
constexpr size_t kRecordsPerThread = 64;

}  // namespace

SealedEntry keptEntry(const SealedEntry& entry) {
    const KeptFields fields = keptFields(entry);
    return {std::string(fields.day), std::string(fields.date), std::string(fields.text), entry.rating};
}

std::vector<unsigned char> sealRecord(const JournalKey& key, const SealedEntry& entry) {
    const KeptFields fields = keptFields(entry);
    startSodium();
    std::vector<unsigned char> sealed(kSealedRecordSize);
    sealInto(key, fields, entry.rating, sealed.data());
    return sealed;
}

void sealRecordInto(const JournalKey& key, const SealedEntry& entry, unsigned char* out) {
    const KeptFields fields = keptFields(entry);
    startSodium();
    sealInto(key, fields, entry.rating, out);
}

void sealRecords(const JournalKey& key, std::span<const SealedEntry> entries, unsigned char* out) {
    startSodium();
    // Every entry is checked first, on this thread, so that a text that is not UTF-8 is refused before
    // any thread starts.
    for (const SealedEntry& entry : entries) keptFields(entry);
    const size_t count = entries.size();
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t parts = std::min(cores, std::max<size_t>(1, count / kRecordsPerThread));
    auto seal = [&](size_t part) {
        for (size_t i = count * part / parts; i < count * (part + 1) / parts; ++i)
            sealInto(key, keptFields(entries[i]), entries[i].rating, out + i * kSealedRecordSize);
    };
    std::vector<std::thread> threads;
    std::vector<size_t> unstarted;
    for (size_t part = 1; part < parts; ++part) {
        try {
            threads.emplace_back(seal, part);
        } catch (const std::system_error&) {
            unstarted.push_back(part);
        }
    }
    seal(0);
    for (size_t part : unstarted) seal(part);
    for (std::thread& thread : threads) thread.join();
}

bool openRecord(const JournalKey& key, std::span<const unsigned char> sealed, SealedEntry& entry) {
    if (sealed.size() != kSealedRecordSize) return false;
    startSodium();
    return key.version == 1 ? openWhole(key, sealed, entry) : openParts(key, sealed, entry);
}

}  // namespace sealed
