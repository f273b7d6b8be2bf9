#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "journal/day_index.h"

namespace journal {

// The entries of one month and their ratings.
struct MonthCount {
    int year = 0;
    int month = 0;
    int32_t entries = 0;
    // The entries rated 1 to 5, and the sum of those ratings: the mean is over these alone.
    int32_t rated = 0;
    int64_t ratingSum = 0;
};

// Every month from that of the earliest day an entry has to that of the latest, the months with no
// entry among them too, so that a gap in the writing shows as one.
std::vector<MonthCount> entriesByMonth(const DayIndex& index);

// Days written one after the other, each with at least one entry.
struct DayRun {
    int32_t length = 0;
    int32_t first = kNoDay;
    int32_t last = kNoDay;
};
struct DayRuns {
    // The longest run (the latest of equal ones), and the run that ends today, or yesterday while today
    // has no entry yet: a day is not lost before it is over.
    DayRun longest;
    DayRun current;
    // The days with at least one entry, and the entries whose date cannot be read.
    int32_t daysWritten = 0;
    int32_t undated = 0;
};
DayRuns runsOf(const DayIndex& index, int32_t today);

// The words and characters of one entry's text, its fill gone (Journal::tally adds them up). Words are
// runs of characters between blanks (the space, the tab, the line break and the other white-space
// controls, and in the code page the no-break space); a line break, CR LF, is one character, and in UTF-8
// a character is a code point.
struct TextCount {
    int64_t words = 0;
    int64_t characters = 0;
};
TextCount countText(std::string_view text, bool utf8);

}  // namespace journal
