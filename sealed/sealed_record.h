#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "sealed/secret_key.h"

namespace sealed {

// The version of the sealed journal's format: in its header, and in the associated data of every record.
constexpr uint32_t kSealedFormatVersion = 1;

// One entry of a sealed journal, as the record holds it: UTF-8 text of any script.
struct SealedEntry {
    std::string day;
    std::string date;
    std::string text;
    int16_t rating = 0;

    bool operator==(const SealedEntry&) const = default;
};

// The fields' limits in characters (code points), those of the old record's fields, and the bytes they
// can take at four bytes a character.
constexpr size_t kDayNameCharacters = 20;
constexpr size_t kDateTextCharacters = 35;
constexpr size_t kEntryTextCharacters = 6000;
constexpr size_t kDayNameBytes = 4 * kDayNameCharacters;
constexpr size_t kDateTextBytes = 4 * kDateTextCharacters;
constexpr size_t kEntryTextBytes = 4 * kEntryTextCharacters;

// A record before sealing: every record the same length, whatever its text, so that neither the file's
// length nor a record's place tells how much anyone wrote. Little-endian numbers; each text is UTF-8
// with its length in bytes in front, the rest of its field zero.
//
//   offset   size  field
//        0      1  length of the day name in bytes, 0 to 80
//        1     80  day name
//       81      1  length of the date in bytes, 0 to 140
//       82    140  date
//      222      2  length of the text in bytes, 0 to 24000
//      224  24000  text
//    24224      2  rating, 16-bit signed, as the old record's
//    24226    310  zero, so that the sealed record fills 48 sectors of 512 bytes exactly
//
// The sealed record, 24576 bytes (6 pages of 4 KiB, so that records after the 4096-byte header never
// straddle a page), is what libsodium's XChaCha20-Poly1305 (IETF) makes of those bytes:
//
//   offset   size  field
//        0     24  nonce, fresh random bytes at every write
//       24  24536  ciphertext
//    24560     16  Poly1305 tag
//
// The associated data is the journal's id (16 bytes) and the format version (4 bytes, little-endian): a
// record copied from another journal, or left by another version, does not open. The record's number is
// not in it on purpose: deleting an entry copies the records after it one place down as they are, bytes
// and all, without opening or sealing them again, so a record must open wherever it stands. What that
// leaves open is that someone who can write the file can swap or repeat whole records of this journal;
// nobody can read or change one.
constexpr size_t kRecordNonceSize = 24;
constexpr size_t kRecordTagSize = 16;
constexpr size_t kPlainRecordSize = 24536;
constexpr size_t kSealedRecordSize = kRecordNonceSize + kPlainRecordSize + kRecordTagSize;
static_assert(kSealedRecordSize == 48 * 512);

// The entry sealed under the journal's key with a fresh nonce, so that two writes of the same entry
// never give the same bytes. A text longer than its field's characters is cut after them, at a
// character's end, as the old record cuts a text longer than its field. Throws std::invalid_argument
// for a text that is not well-formed UTF-8.
std::vector<unsigned char> sealRecord(const JournalKey& key, const SealedEntry& entry);

// Opens a sealed record of the journal into `entry`, or returns false where it does not open: any byte
// changed, a record of another journal, one of the wrong length. A record of zero bytes (a hole that a
// write the disk lost leaves in a file that the journal only ever extends by whole records) opens as
// nothing either, so that it is reported as the loss it is and never shown as an empty entry whose
// write-back would hide it. On false `entry` is left as it was.
[[nodiscard]] bool openRecord(const JournalKey& key, std::span<const unsigned char> sealed,
                              SealedEntry& entry);

}  // namespace sealed
