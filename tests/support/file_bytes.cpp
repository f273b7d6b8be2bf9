#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "store/entry_record.h"
#include "store/fixed_text.h"
#include "tests/support/file_bytes.h"
#include "tests/support/same_bytes.h"

namespace testing_support {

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

testing::AssertionResult sameBytes(const std::string& actual, const std::string& expected) {
    if (actual == expected) return testing::AssertionSuccess();
    const size_t common = std::min(actual.size(), expected.size());
    const size_t at = static_cast<size_t>(
        std::mismatch(actual.begin(), actual.begin() + static_cast<std::ptrdiff_t>(common), expected.begin())
            .first -
        actual.begin());
    const size_t length = store::kEntryRecordLength;
    auto failure = testing::AssertionFailure();
    failure << actual.size() << " bytes, expected " << expected.size() << "; first difference at byte " << at
            << " (record " << at / length + 1 << ", offset " << at % length << ")";
    if (at < common) {
        failure << ": " << static_cast<int>(static_cast<unsigned char>(actual[at])) << " \""
                << actual.substr(at, 20) << "\", expected "
                << static_cast<int>(static_cast<unsigned char>(expected[at])) << " \""
                << expected.substr(at, 20) << "\"";
    }
    return failure;
}

store::EntryRecord recordOf(const std::string& bytes) {
    store::EntryBytes raw;
    std::copy(bytes.begin(), bytes.end(), raw.begin());
    return store::decodeEntryRecord(raw);
}

std::string withRecord(std::string journal, int32_t n, const std::string& bytes) {
    const size_t at = static_cast<size_t>(n - 1) * store::kEntryRecordLength;
    if (journal.size() < at + store::kEntryRecordLength) journal.resize(at + store::kEntryRecordLength);
    journal.replace(at, store::kEntryRecordLength, bytes);
    return journal;
}

}  // namespace testing_support
