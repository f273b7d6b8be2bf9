#pragma once

#include <cstdint>
#include <string>

#include "bench/bench_support.h"
#include "sealed/secret_key.h"

namespace bench_support {

// The password of the benchmarks' sealed journals.
inline constexpr char kSealedPassword[] = "a long walk by the river";

// A folder holding entries.sealed: the person's journal of `entries` entries of that shape, encrypted as
// `--encrypt` does it, Argon2id at the program's own cost. Made on the first call and kept for the run.
const std::string& sealedJournal(int32_t entries, JournalShape shape);

// Writes the person's journal of `entries` entries of that shape into `folder` and encrypts it there.
void makeSealedJournal(const std::string& folder, int32_t entries, JournalShape shape);

// The key of a sealed journal's folder, opened from its header with the password, as the gate opens it.
sealed::JournalKey sealedKey(const std::string& folder);

}  // namespace bench_support
