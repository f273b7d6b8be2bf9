#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "sealed/secret_key.h"

namespace sealed {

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

// Every record is the same length, 24576 bytes (48 sectors of 512 bytes, 6 pages of 4 KiB, so that
// records after the 4096-byte header never straddle a page), whatever its text, so that neither the
// file's length nor a record's place tells how much anyone wrote. Little-endian numbers; texts are UTF-8.
//
// A record of version 2 is sealed in two parts, each with libsodium's XChaCha20-Poly1305 (IETF) under
// the journal's key and a nonce of its own, fresh random bytes at every write, so that opening it costs
// what its text holds, not its field's worst case:
//
//   offset   size  field
//        0     24  nonce of the first part
//       24    226  the first part, sealed: the fixed fields below
//      250     16  Poly1305 tag of the first part
//      266     24  nonce of the second part
//      290      n  the second part, sealed: exactly the text's n bytes, 0 to 24000
//    290+n     16  Poly1305 tag of the second part
//    306+n  24270-n  random bytes, new at every write, so that nobody can tell where the text ends
//
// The first part, before sealing:
//
//   offset  size  field
//        0     1  length of the day name in bytes, 0 to 80
//        1    80  day name, zero after its length
//       81     1  length of the date in bytes, 0 to 140
//       82   140  date, zero after its length
//      222     2  length of the text in bytes, 0 to 24000
//      224     2  rating, 16-bit signed, as the old record's
//
// The associated data of the first part is the journal's id (16 bytes) and the format version (4 bytes,
// little-endian): a record copied from another journal, or left by another version, does not open. The
// second part's is the same with the first part's tag after it, so that the text of one record never
// opens beside another record's first part. The fill is not sealed: it holds nothing, and a byte
// changed in it changes nothing that is read, so such a record still opens (checking the fill would
// cost what the two parts save).
//
// A record of version 1 is the whole of it sealed at once: the nonce (24 bytes), the ciphertext of the
// first part's fields laid out with the text's 24000 bytes between its length and the rating and 310
// zeros after (24536 bytes), and the tag (16 bytes), with the id and version 1 as associated data.
//
// The record's number is not in the associated data on purpose: deleting an entry copies the records
// after it one place down as they are, bytes and all, without opening or sealing them again, so a
// record must open wherever it stands. What that leaves open is that someone who can write the file can
// swap or repeat whole records of this journal; nobody can read or change one.
constexpr size_t kRecordNonceSize = 24;
constexpr size_t kRecordTagSize = 16;
constexpr size_t kSealedRecordSize = 48 * 512;

// The entry sealed under the journal's key, in its version's layout, with fresh nonces, so that two writes of
// the same entry never give the same bytes. A text longer than its field's characters is cut after them, at a
// character's end, as the old record cuts a text longer than its field. Throws std::invalid_argument
// for a text that is not well-formed UTF-8.
std::vector<unsigned char> sealRecord(const JournalKey& key, const SealedEntry& entry);

// The entry as sealRecord keeps it: each text cut after its field's characters. Throws
// std::invalid_argument as sealRecord does.
SealedEntry keptEntry(const SealedEntry& entry);

// Opens a sealed record of the journal into `entry`, or returns false where it does not open: any byte
// changed, a record of another journal, one of the wrong length. A record of zero bytes (a hole that a
// write the disk lost leaves in a file that the journal only ever extends by whole records) opens as
// nothing either, so that it is reported as the loss it is and never shown as an empty entry whose
// write-back would hide it. On false `entry` is left as it was.
[[nodiscard]] bool openRecord(const JournalKey& key, std::span<const unsigned char> sealed,
                              SealedEntry& entry);

// The same into `out`, kSealedRecordSize bytes; safe to call on several threads at once.
void sealRecordInto(const JournalKey& key, const SealedEntry& entry, unsigned char* out);

// Seals `count` entries into `out` (count * kSealedRecordSize bytes), on several threads where there
// are enough of them to be worth it: sealing a record costs several times as much as writing it.
// Throws std::invalid_argument, as sealRecord does, with nothing of `out` to be used.
void sealRecords(const JournalKey& key, std::span<const SealedEntry> entries, unsigned char* out);

}  // namespace sealed
