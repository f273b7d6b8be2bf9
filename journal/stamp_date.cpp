#include "journal/stamp_date.h"

#include <array>
#include <unordered_map>

#include "store/code_page.h"

namespace journal {
namespace {

// The month and weekday names the journal window stamps, in every language Qt has names for, as the
// window stores them: the language's own where Windows-1252 holds its letters (with their marks dropped
// where it lacks one), English where it has not the language's letters at all. A name several languages
// share is listed once. tests/journal_window/stamp_date_test.cpp checks them against every locale of Qt.
struct Names {
    int number;                 // the month, 1 to 12, or the weekday, 1 Monday to 7 Sunday
    std::u16string_view names;  // separated by "|"
};
constexpr Names kMonthNames[] = {
#include "journal/month_names.inc"
};
constexpr Names kWeekdayNames[] = {
#include "journal/weekday_names.inc"
};

using NameTable = std::unordered_map<std::string, unsigned>;

// Upper-cased code-page bytes of each name, to the numbers it stands for, one bit each.
template <size_t N>
NameTable tableOf(const Names (&list)[N]) {
    NameTable table;
    for (const Names& entry : list) {
        std::u16string_view rest = entry.names;
        while (!rest.empty()) {
            const size_t bar = rest.find(u'|');
            table[store::upperCaseBytes(store::encodeCodePage(rest.substr(0, bar)))] |= 1u << entry.number;
            rest = bar == std::u16string_view::npos ? std::u16string_view() : rest.substr(bar + 1);
        }
    }
    return table;
}

unsigned lookUp(const NameTable& table, std::string_view name) {
    const auto found = table.find(store::upperCaseBytes(name));
    return found == table.end() ? 0 : found->second;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int daysIn(int month, int year) {
    static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// 1 Monday to 7 Sunday, in the Gregorian calendar.
int weekdayOf(int year, int month, int day) {
    static constexpr std::array<int, 12> kOffsets = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (month < 3) --year;
    const int sundayFirst = (year + year / 4 - year / 100 + year / 400 + kOffsets[month - 1] + day) % 7;
    return sundayFirst == 0 ? 7 : sundayFirst;
}

}  // namespace

unsigned weekdaysNamed(std::string_view dayName) {
    static const NameTable table = tableOf(kWeekdayNames);
    return lookUp(table, dayName);
}

std::string isoDateOf(std::string_view dateText, std::string_view dayName) {
    static const NameTable months = tableOf(kMonthNames);
    // "<name> dd, yyyy": the name, then these nine characters.
    constexpr size_t kTail = 9;  // " 05, 1996"
    if (dateText.size() <= kTail) return {};
    const std::string_view tail = dateText.substr(dateText.size() - kTail);
    if (tail[0] != ' ' || !isDigit(tail[1]) || !isDigit(tail[2]) || tail[3] != ',' || tail[4] != ' ')
        return {};
    for (size_t i = 5; i < kTail; ++i) {
        if (!isDigit(tail[i])) return {};
    }
    const int day = (tail[1] - '0') * 10 + (tail[2] - '0');
    const int year = (tail[5] - '0') * 1000 + (tail[6] - '0') * 100 + (tail[7] - '0') * 10 + (tail[8] - '0');
    unsigned candidates = lookUp(months, dateText.substr(0, dateText.size() - kTail));
    for (int month = 1; month <= 12; ++month) {
        if (day < 1 || day > daysIn(month, year)) candidates &= ~(1u << month);
    }
    // A name of two months: the one whose date falls on the entry's weekday.
    if ((candidates & (candidates - 1)) != 0) {
        const unsigned weekdays = weekdaysNamed(dayName);
        for (int month = 1; month <= 12; ++month) {
            if ((weekdays & (1u << weekdayOf(year, month, day))) == 0) candidates &= ~(1u << month);
        }
    }
    if (candidates == 0 || (candidates & (candidates - 1)) != 0) return {};
    int month = 1;
    while ((candidates & (1u << month)) == 0) ++month;
    std::string iso(tail.substr(5));
    iso += month < 10 ? "-0" : "-";
    iso += std::to_string(month);
    iso += '-';
    iso += tail.substr(1, 2);
    return iso;
}

}  // namespace journal
