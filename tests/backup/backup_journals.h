#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "tests/support/file_bytes.h"

namespace backup_testing {

// n records whose text fills the field with words of `seed`, rated 1 to 5, so that any record cut short,
// mixed or taken from another journal shows in the bytes.
inline std::string journalOf(int n, const std::string& seed) {
    std::string all;
    for (int i = 1; i <= n; ++i) {
        std::string text;
        while (text.size() < 6000) text += seed + " " + std::to_string(i) + "\r\n";
        all += testing_support::recordBytes("Day " + std::to_string(i), "March 05, 2026", text,
                                            int16_t(1 + i % 5));
    }
    return all;
}

// Whether anything stands at the path, a link that points nowhere included.
inline bool exists(const std::string& path) {
    return std::filesystem::exists(std::filesystem::symlink_status(path));
}

}  // namespace backup_testing
