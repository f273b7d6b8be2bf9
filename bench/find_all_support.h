#pragma once

#include <cstdint>
#include <string>

namespace bench_support {

// A word that no entry of a person's journal holds, planted within every 150th entry's text
// (entries 1, 151, 301, ...), as a word a person writes now and then.
inline constexpr const char* kPlantedWord = "kingfisher";
inline constexpr int32_t kPlantedEvery = 150;

// A folder with a person's journal of `entries` entries, as the window leaves it once shown, the word
// planted; written on the first call and kept for the run.
const std::string& plantedJournal(int32_t entries);

}  // namespace bench_support
