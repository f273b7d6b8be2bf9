#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "store/entry_record.h"

namespace testing_support {

// Whole-file helpers for fixtures and checks. They fail the test on an error.
std::string readBytes(const std::string& path);
void writeBytes(const std::string& path, std::string_view bytes);
bool fileExists(const std::string& path);

// The 6057 bytes of one record, built from its fields as the store lays them out.
std::string recordBytes(std::string_view day, std::string_view date, std::string_view text, int16_t rating);
// The same for several records back to back.
std::string journalBytes(std::initializer_list<std::string> records);
// The record that 6057 bytes hold, decoded as the store decodes them.
store::EntryRecord recordOf(const std::string& bytes);
// The journal's bytes with record n replaced by `bytes`, the journal grown to hold it where it is shorter.
std::string withRecord(std::string journal, int32_t n, const std::string& bytes);

}  // namespace testing_support
