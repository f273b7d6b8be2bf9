#pragma once

#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "journal/record_format.h"
#include "store/entry_record.h"

namespace journal {

// A calendar day as the number of days since 1 January 1970 (before it, below 0), in the Gregorian
// calendar.
constexpr int32_t dayNumberOf(int year, int month, int day) {
    // Counted in years that begin on 1 March, so that the leap day ends a year.
    const int y = month <= 2 ? year - 1 : year;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yearOfEra = y - era * 400;
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}
struct CivilDate {
    int year = 0, month = 0, day = 0;
};
CivilDate civilDateOf(int32_t dayNumber);
// 1 Monday to 7 Sunday.
int weekdayOfDay(int32_t dayNumber);

// The day an entry's stamped texts stand for, read as the export reads them (stamp_date.h), or nothing
// where the date text is no stamp it can read. The texts are the code page's bytes, or UTF-8 where the
// journal holds text (Journal::holdsText); either with or without the fill of their fields.
constexpr int32_t kNoDay = std::numeric_limits<int32_t>::min();
int32_t dayOfStamp(std::string_view dayName, std::string_view dateText, bool utf8);

// The rating as the windows count it: 1 Very Bad to 5 Very Good, and 0 for none, which any other value
// stands for as well.
inline int16_t ratingOf(int16_t stored) { return stored >= 1 && stored <= 5 ? stored : 0; }

// The day and rating of every entry, in memory: four bytes an entry, so that a calendar or a statistic
// over a large journal asks nothing of the disk. Nothing of it is ever written; it is built by one pass
// over the journal and kept right by the journal's every write after that (Journal::dayIndex).
class DayIndex {
public:
    bool built() const { return built_; }
    int32_t size() const { return static_cast<int32_t>(packed_.size()); }
    // Entry n, 1 <= n <= size(): its day, or kNoDay where its date text cannot be read, and its rating.
    int32_t dayOf(int32_t n) const {
        const uint32_t packed = packed_[static_cast<size_t>(n - 1)];
        return packed >> kRatingBits == 0 ? kNoDay
                                          : static_cast<int32_t>(packed >> kRatingBits) + kFirstDay - 1;
    }
    int16_t ratingOf(int32_t n) const {
        return static_cast<int16_t>(packed_[static_cast<size_t>(n - 1)] & kRatingMask);
    }

    // An index of `entries` entries, each yet to be set, for a pass to fill.
    void startBuilding(int32_t entries);
    void finishBuilding() { built_ = true; }
    // Empty again, to be built anew when next asked for (another journal opened).
    void clear();

    // Entry n's day and rating; n = size() + 1 adds an entry. Safe from several threads for different n
    // while the index is being built.
    void set(int32_t n, int32_t day, int16_t rating);
    // What the journal's writes change, once the index is built (before, nothing is kept).
    void noteRecord(int32_t n, const store::EntryRecord& record);
    void noteText(int32_t n, const TextEntry& entry);
    void noteRating(int32_t n, int16_t rating);
    // Entry n deleted from a journal that now has `entryCount` entries: a journal that lost its only
    // entry keeps an empty entry 1.
    void noteRemoved(int32_t n, int32_t entryCount);

private:
    // The rating in the low three bits, above them the day counted from the first day a stamp can have,
    // 1 January of the year 0, as 1; 0 is an entry with no day.
    static constexpr int kRatingBits = 3;
    static constexpr uint32_t kRatingMask = (1u << kRatingBits) - 1;
    static constexpr int32_t kFirstDay = dayNumberOf(0, 1, 1);

    std::vector<uint32_t> packed_;
    bool built_ = false;
};

}  // namespace journal
