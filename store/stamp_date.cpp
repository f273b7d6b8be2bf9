#include "store/stamp_date.h"

#include <array>
#include <unordered_map>

#include "store/code_page.h"

namespace store {
namespace {

// The month names the journal window stamps, in every language Qt has names for, as the window stores
// them: the language's own where Windows-1252 holds its letters (with their marks dropped where it lacks
// one), English where it has not the language's letters at all. A name several languages share is
// listed once. tests/journal_window/stamp_date_test.cpp checks this against every locale of Qt.
struct MonthNames {
    int month;
    std::u16string_view names;  // separated by "|"
};
constexpr MonthNames kMonthNames[] = {
#include "store/month_names.inc"
};

// Upper-cased code-page bytes of each name, to its month; to 0 for a name that is one month's in one
// language and another's in another (listopada is November in Polish, October in Croatian), which tells
// no date.
const std::unordered_map<std::string, int>& monthsByName() {
    static const std::unordered_map<std::string, int> table = [] {
        std::unordered_map<std::string, int> t;
        for (const MonthNames& month : kMonthNames) {
            std::u16string_view rest = month.names;
            while (!rest.empty()) {
                const size_t bar = rest.find(u'|');
                const auto [at, added] =
                    t.emplace(upperCaseBytes(encodeCodePage(rest.substr(0, bar))), month.month);
                if (!added && at->second != month.month) at->second = 0;
                rest = bar == std::u16string_view::npos ? std::u16string_view() : rest.substr(bar + 1);
            }
        }
        return t;
    }();
    return table;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int daysIn(int month, int year) {
    static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

std::string isoDateOf(std::string_view dateText) {
    // "<name> dd, yyyy": the name, then these nine characters.
    constexpr size_t kTail = 9;  // " 05, 1996"
    if (dateText.size() <= kTail) return {};
    const std::string_view tail = dateText.substr(dateText.size() - kTail);
    if (tail[0] != ' ' || !isDigit(tail[1]) || !isDigit(tail[2]) || tail[3] != ',' || tail[4] != ' ')
        return {};
    for (size_t i = 5; i < kTail; ++i) {
        if (!isDigit(tail[i])) return {};
    }
    const auto found = monthsByName().find(upperCaseBytes(dateText.substr(0, dateText.size() - kTail)));
    if (found == monthsByName().end() || found->second == 0) return {};
    const int month = found->second;
    const int day = (tail[1] - '0') * 10 + (tail[2] - '0');
    const int year = std::stoi(std::string(tail.substr(5)));
    if (day < 1 || day > daysIn(month, year)) return {};
    std::string iso(tail.substr(5));
    iso += month < 10 ? "-0" : "-";
    iso += std::to_string(month);
    iso += '-';
    iso += tail.substr(1, 2);
    return iso;
}

}  // namespace store
