#include "store/entry_record.h"

#include <algorithm>
#include <cstring>

namespace store {

EntryRecord::EntryRecord() {
    DayName.fill(' ');
    DateText.fill(' ');
    EntryText.fill(' ');
}

void encodeEntryRecord(const EntryRecord& record, EntryBytes& bytes) {
    std::memcpy(bytes.data() + kDayNameOffset, record.DayName.data(), record.DayName.size());
    std::memcpy(bytes.data() + kDateTextOffset, record.DateText.data(), record.DateText.size());
    std::memcpy(bytes.data() + kEntryTextOffset, record.EntryText.data(), record.EntryText.size());
    putRating(bytes.data(), record.Rating);
}

EntryRecord decodeEntryRecord(const EntryBytes& bytes) {
    EntryRecord record;
    std::memcpy(record.DayName.data(), bytes.data() + kDayNameOffset, record.DayName.size());
    std::memcpy(record.DateText.data(), bytes.data() + kDateTextOffset, record.DateText.size());
    std::memcpy(record.EntryText.data(), bytes.data() + kEntryTextOffset, record.EntryText.size());
    record.Rating = ratingOf(bytes.data());
    return record;
}

}  // namespace store
