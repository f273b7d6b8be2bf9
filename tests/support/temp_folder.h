#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "store/entry_record.h"

namespace testing_support {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }

private:
    std::string path_;
};

// Whole-file helpers for fixtures and checks. They fail the test on an error.
std::string readBytes(const std::string& path);
void writeBytes(const std::string& path, std::string_view bytes);
bool fileExists(const std::string& path);

// The 6057 bytes of one record, built from its fields as the store lays them out.
std::string recordBytes(std::string_view day, std::string_view date, std::string_view text, int16_t rating);
// The same for several records back to back.
std::string journalBytes(std::initializer_list<std::string> records);

}  // namespace testing_support
