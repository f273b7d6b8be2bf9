#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "store/fixed_text.h"

namespace testing_support {

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "wendle-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot make a temporary folder";
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ADD_FAILURE() << "cannot read " << path;
        return {};
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) ADD_FAILURE() << "cannot write " << path;
}

bool fileExists(const std::string& path) { return std::filesystem::exists(path); }

std::string recordBytes(std::string_view day, std::string_view date, std::string_view text, int16_t rating) {
    store::EntryRecord record;
    store::putFixedText(record.DayName, day);
    store::putFixedText(record.DateText, date);
    store::putFixedText(record.EntryText, text);
    record.Rating = rating;
    store::EntryBytes bytes;
    store::encodeEntryRecord(record, bytes);
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::string journalBytes(std::initializer_list<std::string> records) {
    std::string all;
    for (const std::string& r : records) all += r;
    return all;
}

}  // namespace testing_support
