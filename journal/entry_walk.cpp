#include "journal/entry_walk.h"

#include <utility>

#include "store/fixed_text.h"

namespace journal {

EntryWalk::EntryWalk(int fd, std::string path, int32_t entryCount)
    : records_(fd, std::move(path), 1, entryCount) {}

bool EntryWalk::next(EntryView& entry) {
    const RecordView* record = records_.next();
    if (record == nullptr) return false;
    entry.number = record->number;
    entry.day = store::trimSpaces(record->day);
    entry.date = store::trimSpaces(record->date);
    entry.text = store::trimSpaces(record->text);
    entry.rating = record->rating;
    return true;
}

}  // namespace journal
