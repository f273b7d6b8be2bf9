#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "sealed/sealed_record.h"
#include "sealed/secret_key.h"

namespace sealed {

// The header of a sealed journal file: 4096 bytes at its start, before the first record. Numbers are
// little-endian.
//
//   offset  size  field
//        0     8  magic "WENDLESJ"
//        8     4  format version: 2, or 1 for a journal made before records were sealed in two parts
//       12     4  header size, 4096
//       16     4  record size, 24576
//       20    16  journal id, random
//                 -- bytes 0 to 35: the associated data of the recovery wrap
//       36     4  password derivation: 2, Argon2id version 1.3
//       40     8  Argon2id opslimit (passes over the memory)
//       48     8  Argon2id memlimit in bytes
//       56    16  Argon2id salt, random, new at every password
//                 -- bytes 0 to 71: the associated data of the password wrap
//       72    24  nonce of the password wrap
//       96    48  the data key sealed with the key derived from the password (32 bytes and a 16-byte tag)
//      144    24  nonce of the recovery wrap
//      168    48  the data key sealed with the key derived from the recovery key
//      216  3848  zero
//     4064    32  BLAKE2b-256 of bytes 0 to 4063, no key
//
// Both wraps are XChaCha20-Poly1305 (IETF). The password's key is Argon2id of the password with the salt
// and the cost above; the recovery key's is libsodium's key derivation (BLAKE2b) from the recovery key,
// which is random and needs no slow derivation. Each wrap authenticates the fields before it that it
// depends on, so a header changed on purpose opens with neither: the recovery wrap leaves out the
// password's fields, so that setting a password rewrites only bytes 36 to 143 and the checksum, and the
// recovery key keeps opening the journal.
//
// The checksum is not a seal, since anyone can compute it; it tells a damaged header (a flipped bit, a
// torn write) from a wrong password, which both make the wrap fail, before Argon2id is run at all.
constexpr size_t kHeaderSize = 4096;

// What deriving the key from a password costs: Argon2id's opslimit and memlimit (in bytes). They are
// stored in the header, so that a journal sealed later can be given more.
struct KdfCost {
    uint64_t opslimit = 0;
    uint64_t memlimit = 0;
};

// 3 passes over 128 MiB: on the machine this was measured on (an AMD EPYC, libsodium 1.0.18 on one
// thread) 0.17 s a derivation, so that opening the journal stays well under half a second. The
// interactive setting of libsodium (2 passes over 64 MiB) took 0.05 s there, its moderate one (3 over
// 256 MiB) 0.35 s.
constexpr KdfCost kDefaultCost{3, 128ull << 20};

// A new journal: its header, its key, and the recovery key to show to its owner once.
struct NewJournal {
    std::vector<unsigned char> header;
    JournalKey key;
    SecretKey recoveryKey;
};

// Seals a new journal under `password` with a fresh random id, data key, salt and recovery key. Throws
// std::invalid_argument for a cost outside what the header accepts (Argon2id's least, up to 32 passes
// over 4 GiB), std::bad_alloc where the derivation finds no memory. A journal is made in the current
// version; an earlier one (from kFirstSealedFormatVersion on) is for making the files an earlier
// program left, to see that they keep working.
NewJournal createHeader(std::string_view password, KdfCost cost = kDefaultCost,
                        uint32_t version = kSealedFormatVersion);

// What a header is found to be. Each names its own fault, checked in this order, so that a file
// that is no sealed journal, a journal of a later version, a damaged header and a wrong password are
// told apart.
enum class HeaderStatus {
    Opened,
    NotSealed,       // the file does not start with the magic
    UnknownVersion,  // a version this program does not know
    Truncated,       // the file ends inside the header
    Damaged,         // the checksum does not match, or a field is out of range
    WrongKey,        // the header is whole, and the password (or the recovery key) is not this journal's
};

struct OpenedHeader {
    HeaderStatus status = HeaderStatus::Damaged;
    // Only with Opened.
    std::optional<JournalKey> key;
};

// What the header is found to be before any key is tried: Opened where it is a whole header of this
// version, which a key may then open. No key, no derivation: a tool can report a journal without its
// password.
HeaderStatus examineHeader(std::span<const unsigned char> header);

// The journal's key from its header (the file's first kHeaderSize bytes, or fewer where it is shorter).
// The password is taken byte for byte: whatever form of it is kept (letter case, Unicode normalisation)
// is the caller's to give the same way every time. Throws std::bad_alloc where the derivation finds no
// memory.
OpenedHeader openWithPassword(std::span<const unsigned char> header, std::string_view password);
OpenedHeader openWithRecoveryKey(std::span<const unsigned char> header, const SecretKey& recoveryKey);

// The header with the data key wrapped again for a new password, under a new salt and `cost`. Nothing
// else changes, the records least of all: they stay sealed under the same data key, and the recovery key
// still opens the journal. Throws std::invalid_argument where the header does not open as a whole one or
// belongs to another journal than `key`, or for a cost outside the accepted range.
std::vector<unsigned char> rewrapPassword(std::span<const unsigned char> header, const JournalKey& key,
                                          std::string_view newPassword, KdfCost cost = kDefaultCost);

}  // namespace sealed
