#include "journal/day_stats.h"

#include <algorithm>

namespace journal {

std::vector<MonthCount> entriesByMonth(const DayIndex& index) {
    int32_t earliest = 0, latest = 0;
    bool any = false;
    for (int32_t n = 1; n <= index.size(); ++n) {
        const int32_t day = index.dayOf(n);
        if (day == kNoDay) continue;
        earliest = any ? std::min(earliest, day) : day;
        latest = any ? std::max(latest, day) : day;
        any = true;
    }
    std::vector<MonthCount> months;
    if (!any) return months;
    const CivilDate first = civilDateOf(earliest), last = civilDateOf(latest);
    const int firstMonth = first.year * 12 + first.month - 1;
    months.resize(static_cast<size_t>(last.year * 12 + last.month - 1 - firstMonth + 1));
    for (size_t k = 0; k < months.size(); ++k) {
        months[k].year = (firstMonth + static_cast<int>(k)) / 12;
        months[k].month = (firstMonth + static_cast<int>(k)) % 12 + 1;
    }
    for (int32_t n = 1; n <= index.size(); ++n) {
        const int32_t day = index.dayOf(n);
        if (day == kNoDay) continue;
        const CivilDate date = civilDateOf(day);
        MonthCount& month = months[static_cast<size_t>(date.year * 12 + date.month - 1 - firstMonth)];
        ++month.entries;
        if (const int16_t rating = index.ratingOf(n); rating != 0) {
            ++month.rated;
            month.ratingSum += rating;
        }
    }
    return months;
}

// The days written as one bit each from the earliest to the latest, so that the runs come from one walk
// over the index and one over the bits, with no sort: at most half a megabyte for the ten thousand years
// a stamp can name.
DayRuns runsOf(const DayIndex& index, int32_t today) {
    DayRuns runs;
    int32_t earliest = 0, latest = 0;
    bool any = false;
    for (int32_t n = 1; n <= index.size(); ++n) {
        const int32_t day = index.dayOf(n);
        if (day == kNoDay) {
            ++runs.undated;
            continue;
        }
        earliest = any ? std::min(earliest, day) : day;
        latest = any ? std::max(latest, day) : day;
        any = true;
    }
    if (!any) return runs;
    std::vector<uint64_t> written(static_cast<size_t>(latest - earliest) / 64 + 1);
    for (int32_t n = 1; n <= index.size(); ++n) {
        const int32_t day = index.dayOf(n);
        if (day != kNoDay)
            written[static_cast<size_t>(day - earliest) / 64] |= uint64_t{1} << ((day - earliest) % 64);
    }
    auto isWritten = [&](int32_t day) {
        return (written[static_cast<size_t>(day - earliest) / 64] >> ((day - earliest) % 64)) & 1;
    };
    for (int32_t day = earliest; day <= latest;) {
        if (written[static_cast<size_t>(day - earliest) / 64] == 0) {
            day += 64 - (day - earliest) % 64;
            continue;
        }
        if (!isWritten(day)) {
            ++day;
            continue;
        }
        int32_t last = day;
        while (last < latest && isWritten(last + 1)) ++last;
        const DayRun run{last - day + 1, day, last};
        runs.daysWritten += run.length;
        if (run.length >= runs.longest.length) runs.longest = run;
        if (run.first <= today && run.last >= today - 1) {
            // A run that goes on past today (entries dated ahead) counts up to today.
            const int32_t end = std::min(run.last, today);
            runs.current = {end - run.first + 1, run.first, end};
        }
        day = last + 1;
    }
    return runs;
}

}  // namespace journal
