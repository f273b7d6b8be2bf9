#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "sealed/secret_key.h"

namespace sealed {

// The recovery key is 32 random bytes, shown once when the journal is sealed, so that a forgotten
// password does not lose the journal. It is written in Crockford's base32, which has no I, L, O or U to
// be misread: 52 characters (256 bits and 4 zero bits) in 13 groups of 4 joined by hyphens,
// "0K7W-3XQD-...". The text is as secret as the key: wipe it (sodium_memzero) once it has been shown.
std::string recoveryKeyText(const SecretKey& key);

// The recovery key as a person types it back: either case, hyphens and spaces anywhere, O read as 0 and
// I or L as 1. Nothing where it is not 52 such characters ending in the 4 zero bits.
std::optional<SecretKey> parseRecoveryKey(std::string_view text);

}  // namespace sealed
