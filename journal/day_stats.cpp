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

DayRuns runsOf(const DayIndex& index, int32_t today) {
    DayRuns runs;
    std::vector<int32_t> days;
    days.reserve(static_cast<size_t>(index.size()));
    for (int32_t n = 1; n <= index.size(); ++n) {
        const int32_t day = index.dayOf(n);
        if (day == kNoDay) {
            ++runs.undated;
        } else {
            days.push_back(day);
        }
    }
    std::sort(days.begin(), days.end());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    runs.daysWritten = static_cast<int32_t>(days.size());
    for (size_t k = 0; k < days.size();) {
        size_t end = k + 1;
        while (end < days.size() && days[end] == days[end - 1] + 1) ++end;
        const DayRun run{static_cast<int32_t>(end - k), days[k], days[end - 1]};
        if (run.length >= runs.longest.length) runs.longest = run;
        if (run.first <= today && run.last >= today - 1) {
            // A run that goes on past today (entries dated ahead) counts up to today.
            const int32_t last = std::min(run.last, today);
            runs.current = {last - run.first + 1, run.first, last};
        }
        k = end;
    }
    return runs;
}

}  // namespace journal
