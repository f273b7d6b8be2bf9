#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "journal/legacy_records.h"

namespace journal {

// One entry as a walk gives it, the text fields trimmed of the spaces at both ends.
struct EntryView {
    int32_t number = 0;
    std::string_view day;
    std::string_view date;
    std::string_view text;
    int16_t rating = 0;
};

// The export's pass: entries 1 to `entryCount` of a journal file open on any descriptor (the export's is
// read-only and takes no lock), in order, many to a read, so the memory stays the same for any length of
// journal. What the file does not hold of a record (the tail of a last record held in part, or records of
// a file that shrank while it was read) reads as the empty entry does: spaces in the texts, 0 in Rating.
class EntryWalk {
public:
    EntryWalk(int fd, std::string path, int32_t entryCount);

    // The next entry, or false after the last. The views stay valid until the next call.
    bool next(EntryView& entry);

private:
    LegacyBlocks records_;
};

}  // namespace journal
