#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace store {

// One journal entry as it lies in entries.dat (and entries.tmp): 6057 bytes, no header, no gaps.
//
//   offset  size  field
//        0    20  DayName    text, left-justified, filled with spaces
//       20    35  DateText   text, left-justified, filled with spaces
//       55  6000  EntryText  text, left-justified, filled with spaces; a line break is CR LF
//     6055     2  Rating     16-bit signed, little-endian: 0 none, 1 Very Bad ... 5 Very Good
//
// Text is one byte per character (Windows-1252). Rating starts at an odd offset on purpose: the fields
// follow each other with no alignment. Any byte and any Rating value is accepted as read.
struct EntryRecord {
    static constexpr size_t kDayNameWidth = 20;
    static constexpr size_t kDateTextWidth = 35;
    static constexpr size_t kEntryTextWidth = 6000;

    // A fresh record is the empty entry: spaces in every text byte, Rating 0.
    EntryRecord();

    std::array<char, kDayNameWidth> DayName;
    std::array<char, kDateTextWidth> DateText;
    std::array<char, kEntryTextWidth> EntryText;
    int16_t Rating = 0;

    bool operator==(const EntryRecord&) const = default;
};

constexpr int32_t kEntryRecordLength = 6057;
constexpr size_t kDayNameOffset = 0;
constexpr size_t kDateTextOffset = 20;
constexpr size_t kEntryTextOffset = 55;
constexpr size_t kRatingOffset = 6055;

using EntryBytes = std::array<unsigned char, kEntryRecordLength>;

// Where record n (from 1) starts in the journal: the records follow each other from byte 0. 64-bit, so
// that journals past 2 GiB are read and written where they should be.
constexpr int64_t recordOffset(int32_t n) { return (int64_t{n} - 1) * kEntryRecordLength; }

// The text fields and the rating of a record's bytes, as the store lays them out.
inline std::string_view dayNameBytes(const unsigned char* record) {
    return {reinterpret_cast<const char*>(record) + kDayNameOffset, EntryRecord::kDayNameWidth};
}
inline std::string_view dateTextBytes(const unsigned char* record) {
    return {reinterpret_cast<const char*>(record) + kDateTextOffset, EntryRecord::kDateTextWidth};
}
inline std::string_view entryTextBytes(const unsigned char* record) {
    return {reinterpret_cast<const char*>(record) + kEntryTextOffset, EntryRecord::kEntryTextWidth};
}
inline int16_t ratingOf(const unsigned char* record) {
    return static_cast<int16_t>(static_cast<uint16_t>(record[kRatingOffset]) |
                                static_cast<uint16_t>(record[kRatingOffset + 1]) << 8);
}
inline void putRating(unsigned char* record, int16_t rating) {
    const auto bits = static_cast<uint16_t>(rating);
    record[kRatingOffset] = static_cast<unsigned char>(bits & 0xFF);
    record[kRatingOffset + 1] = static_cast<unsigned char>(bits >> 8);
}

void encodeEntryRecord(const EntryRecord& record, EntryBytes& bytes);
EntryRecord decodeEntryRecord(const EntryBytes& bytes);

template <size_t N>
std::string_view fieldText(const std::array<char, N>& field) {
    return {field.data(), N};
}

}  // namespace store
